/*
 * Starts a program with fork and exec, sends both its output streams to one file, and lets a test
 * poll that file, signal the process and collect its status. A caller constructs a ChildProcess,
 * may wait for a text or send a signal, then calls Wait, which reaps the process; the output stays
 * readable from the file afterwards.
 */
#pragma once
// Runs one of our programs as a child process with its output in a file.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

namespace testing_support {

inline std::string ProgramPath(const std::string& relative) {
  const char* bin = std::getenv("BC_BINARY_DIR");
  return std::string(bin ? bin : ".") + "/" + relative;
}

class ChildProcess {
 public:
  ChildProcess(const std::string& program, const std::vector<std::string>& args, const std::string& outputPath)
      : output_(outputPath) {
    pid_ = fork();
    if (pid_ == 0) {
      int fd = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(fd, 1);
      dup2(fd, 2);
      std::vector<char*> argv{const_cast<char*>(program.c_str())};
      for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(program.c_str(), argv.data());
      // Reached only when execv fails. _exit skips the exit handlers and stdio buffers that the
      // fork copied from the test process.
      _exit(127);
    }
  }
  // A test that leaves early, as after a failed ASSERT, leaves no process behind: a child not yet
  // waited for is killed and reaped.
  ~ChildProcess() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      Wait();
    }
  }
  void Signal(int sig) { kill(pid_, sig); }
  // Exit status, or 128 + signal number.
  int Wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    exited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  std::string Output() const { return ReadFile(output_); }
  // Waits (up to `limit`) until the output contains `text`.
  bool WaitForOutput(const std::string& text, std::chrono::seconds limit = std::chrono::seconds(30)) const {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      if (Output().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

 private:
  pid_t pid_ = -1;
  bool exited_ = false;
  std::string output_;
};

inline int CountOf(const std::string& haystack, const std::string& needle) {
  int n = 0;
  // Resumes one character after each match, so overlapping matches count: "aa" is found twice in
  // "aaa".
  for (size_t p = haystack.find(needle); p != std::string::npos; p = haystack.find(needle, p + 1)) ++n;
  return n;
}

}  // namespace testing_support
