/*
 * Derives content file names from paths and digests by plain text edits, without touching the
 * disk.
 */
#include "app/path_utils.h"

#include <algorithm>
#include <cctype>

const std::vector<std::string>& PathUtils::SkipMd5Files() {
  static const std::vector<std::string> files{"files.txt", "version.txt", "LuaVersion.json"};
  return files;
}

std::optional<std::string> PathUtils::PathToBundleName(const std::string& path) {
  if (path.empty()) return std::nullopt;
  std::string name = path;
  for (char& c : name) {
    if (c == '\\' || c == '/') c = '_';
    else c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  // For example, "UI/Main.prefab" becomes "ui_main.prefab.content".
  return name + ".content";
}

std::string PathUtils::GetFileNameWithMd5(const std::string& fileName, const std::string& md5) {
  const auto& skip = SkipMd5Files();
  if (std::find(skip.begin(), skip.end(), fileName) != skip.end()) return fileName;
  size_t dot = fileName.rfind('.');
  // ".cfg" with digest "ab" gives ".cfg.ab", since its only dot is the first character; "a.tar.gz"
  // gives "a.tar.ab.gz".
  if (dot == std::string::npos || dot == 0) return fileName + "." + md5;
  return fileName.substr(0, dot) + "." + md5 + fileName.substr(dot);
}
