/*
 * Gives a test a uniquely named folder that disappears with its TempDir object, plus helpers to
 * read and write whole files as bytes.
 */
#pragma once
// A fresh folder under the system temp folder, removed when the test ends.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace testing_support {

class TempDir {
 public:
  TempDir() {
    // mkdtemp replaces the X's in place, so pattern itself becomes the path; on failure the path
    // stays empty.
    std::string pattern = (std::filesystem::temp_directory_path() / "bctest-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~TempDir() {
    // With an error code remove_all reports failure instead of throwing out of a destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace testing_support
