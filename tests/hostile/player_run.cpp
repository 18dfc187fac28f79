/*
 * Starts the player as a child process on the hostile client script, watches its memory and
 * collects what it reported. The script's settings travel in environment variables, and both
 * output streams go to a file in a temporary folder. The parent polls about every 20 ms, reading
 * that file to learn when the idle phase ends, and takes the exit status and the longest frame gap
 * at the end. The folder lives as long as the returned PlayerRun.
 */
#include "player_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/temp_dir.h"

namespace hostile {
namespace {

// The fallback covers an unset variable; one set to nothing is returned as it is.
std::string Env(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  return v ? v : fallback;
}

}  // namespace

PlayerRun::~PlayerRun() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  if (!folder.empty()) std::filesystem::remove_all(folder, ec);
}

// In kB, as the kernel prints it; 0 if the process is gone or has no VmRSS line.
long RssKb(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

std::string MeasuredChildAsanOptions() {
  std::string asan = Env("ASAN_OPTIONS", "");
  // Options are joined by colons: "a=1" becomes "a=1:quarantine_size_mb=8", and an empty value
  // gets no leading colon.
  return asan + (asan.empty() ? "" : ":") + "quarantine_size_mb=8";
}

PlayerRun RunHostileClient(const std::string& mode, const std::string& address, int busyFrames,
                           const std::vector<std::string>& extra) {
  PlayerRun run;
  // mkdtemp overwrites the X's in place, so pattern holds the real folder name afterwards.
  std::string pattern = (std::filesystem::temp_directory_path() / "bchostile-XXXXXX").string();
  run.folder = ::mkdtemp(pattern.data()) ? pattern : "";
  run.logPath = run.folder + "/persistent/bramblecrest.log";
  const std::string out = run.folder + "/out.txt";
  const std::string program = Env("BC_BINARY_DIR", ".") + "/apps/bramblecrest/bramblecrest";
  const std::string script = Env("BC_SOURCE_DIR", ".") + "/tests/scripts/hostile/hostile_client.lua";
  std::vector<std::string> args = {program, "--exec", script, "--frames", "100000", "--persistent",
                                   run.folder + "/persistent", "--data", run.folder};
  args.insert(args.end(), extra.begin(), extra.end());
  pid_t pid = ::fork();
  if (pid == 0) {
    int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    ::setenv("BC_HOSTILE_MODE", mode.c_str(), 1);
    ::setenv("BC_HOSTILE_ADDR", address.c_str(), 1);
    ::setenv("BC_HOSTILE_FRAMES", std::to_string(busyFrames).c_str(), 1);
    ::setenv("ASAN_OPTIONS", MeasuredChildAsanOptions().c_str(), 1);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    // execv needs a null pointer to end the list.
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  // Samples memory until the player ends; the deadline only bounds a hang.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int status = 0;
  for (;;) {
    // WNOHANG returns 0 while the child runs, which leaves this loop free to sample.
    pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    long rss = RssKb(pid);
    // Zero means the start marker has not been seen; peak samples begin in the round after it is.
    if (run.idleRssKb == 0) {
      if (testing_support::ReadFile(out).find("HOSTILE start") != std::string::npos) run.idleRssKb = rss;
    } else if (rss > run.peakRssKb) {
      run.peakRssKb = rss;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // A signal maps to 128 plus its number, so a kill at the deadline gives 137; a failed execv
  // gives 127.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.output = testing_support::ReadFile(out);
  size_t at = run.output.find("maxgap_ms=");
  // Skips the 10 characters of the key. Without the key the gap stays -1, which callers can tell
  // from a measured 0.
  if (at != std::string::npos) run.maxGapMs = std::atol(run.output.c_str() + at + 10);
  return run;
}

}  // namespace hostile
