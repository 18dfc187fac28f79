#pragma once
// Stored key/value settings. Values are ints, floats or texts; the file is
// replaced atomically (temporary file, fsync, rename), so a crash at any
// moment leaves either the previous or the new settings on disk.
#include <map>
#include <string>
#include <variant>

namespace engine {

class Prefs {
 public:
  // Loads `path` when it exists; an unreadable file logs and starts empty
  // (the broken file is kept beside as path + ".corrupt").
  explicit Prefs(std::string path);

  int GetInt(const std::string& key, int def = 0) const;
  float GetFloat(const std::string& key, float def = 0) const;
  std::string GetString(const std::string& key, const std::string& def = "") const;
  void SetInt(const std::string& key, int value);
  void SetFloat(const std::string& key, float value);
  void SetString(const std::string& key, const std::string& value);
  bool HasKey(const std::string& key) const { return values_.count(key) > 0; }
  void DeleteKey(const std::string& key);
  void DeleteAll();

  // Writes the settings if anything changed since the last save.
  bool Save();
  bool dirty() const { return dirty_; }
  const std::string& path() const { return path_; }

 private:
  using Value = std::variant<int, float, std::string>;
  void Load();
  std::string path_;
  std::map<std::string, Value> values_;
  bool dirty_ = false;
};

// Writes `bytes` to `path` by atomic replace: temporary file beside it, fsync,
// rename, fsync of the folder. Returns false (and leaves `path` as it was) on failure.
bool WriteFileAtomically(const std::string& path, const std::string& bytes);

}  // namespace engine
