#pragma once
// A bcserver rules file in a temporary folder.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace nettest {

class RulesFile {
 public:
  explicit RulesFile(const std::string& json) {
    char tmpl[] = "/tmp/bcserver-rules-XXXXXX";
    int fd = mkstemp(tmpl);
    close(fd);
    path_ = tmpl;
    std::ofstream(path_) << json;
  }
  ~RulesFile() { std::remove(path_.c_str()); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace nettest
