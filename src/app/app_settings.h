#pragma once
// Deployment settings: values that differ between installations (server
// addresses, bucket names, keys). They come from "settings.json" in the data
// folder and from the command line, which wins; every setting has a default.
#include <map>
#include <string>

class AppSettings {
 public:
  // Reads <dataFolder>/settings.json (a flat JSON object of texts and
  // numbers); a missing file is fine, a broken one logs and is ignored.
  static void LoadFile(const std::string& dataFolder);
  static void Set(const std::string& key, const std::string& value);
  static std::string Get(const std::string& key, const std::string& def);
  static int GetInt(const std::string& key, int def);
  static void Clear();

 private:
  static std::map<std::string, std::string>& values();
};
