#pragma once
// The save-data package: one keyed save file with text and number values,
// read into memory once and written back only when asked. A write replaces
// the file atomically, so a crash leaves the previous save or the new one.
// A file that cannot be read or parsed is reported, never treated as empty:
// treating it as empty would let the next write overwrite the player's data.
#include <map>
#include <string>
#include <variant>

#include "services/service_result.h"

namespace savedata {

using Value = std::variant<std::string, double>;
using Values = std::map<std::string, Value>;

// The on-disk form (a small JSON document with a format tag).
std::string Serialize(const Values& values);
ServiceResult<Values> Parse(const std::string& bytes);

class SaveFile {
 public:
  explicit SaveFile(std::string path) : path_(std::move(path)) {}

  // Reads the file into memory: a missing file is an empty save.
  ServiceStatus Load();
  ServiceStatus Write() const;

  const std::string& path() const { return path_; }
  Values& values() { return values_; }
  const Values& values() const { return values_; }

 private:
  std::string path_;
  Values values_;
};

// Reads and parses `path` without caching it (a missing file is an error).
ServiceResult<Values> ReadSaveFile(const std::string& path);

}  // namespace savedata
