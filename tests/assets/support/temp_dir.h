#pragma once
// A fresh folder under /tmp, removed with everything in it at the end.
#include <cstdint>
#include <filesystem>
#include <string>

namespace testsupport {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

void WriteFile(const std::string& path, const std::string& bytes);
// `size` bytes that do not compress, the same for the same seed.
std::string Noise(size_t size, uint32_t seed);
std::string ReadFile(const std::string& path);

// Runs bcpack with the arguments; returns its exit status and fills `output`
// with what it printed on both streams.
int RunBcpack(const std::string& args, std::string* output);
// The checked-in content fixture's source folder.
std::string FixtureSource();

}  // namespace testsupport
