/*
 * Gives tests scratch folders, repeatable incompressible bytes, whole-file reads and writes, and a
 * way to run the packing tool, with paths taken from the environment or else relative to the
 * working directory.
 */
#include "assets/support/temp_dir.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>

namespace testsupport {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "bc-assets-XXXXXX").string();
  // mkdtemp replaces the X's in place, so `pattern` holds the real folder name afterwards.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

void WriteFile(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string Noise(size_t size, uint32_t seed) {
  std::string s(size, '\0');
  // Xorshift never leaves zero, so the low bit is forced on; seeds 6 and 7 therefore give the same
  // bytes.
  uint32_t x = seed | 1;
  for (char& c : s) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<char>(x);
  }
  return s;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

static std::string EnvOr(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  return v ? v : fallback;
}

int RunBcpack(const std::string& args, std::string* output) {
  std::string command = EnvOr("BC_BINARY_DIR", "build") + "/apps/bcpack/bcpack " + args + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  output->clear();
  char buf[4096];
  while (size_t n = std::fread(buf, 1, sizeof buf, pipe)) output->append(buf, n);
  int status = pclose(pipe);
  // Death by a signal gives -1, the same as a failed popen.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string FixtureSource() { return EnvOr("BC_SOURCE_DIR", ".") + "/tests/assets/fixture/content"; }

}  // namespace testsupport
