#pragma once
// Naming rules of the content build.
#include <optional>
#include <string>
#include <vector>

class PathUtils {
 public:
  static const std::vector<std::string>& SkipMd5Files();
  // None for an empty path; otherwise "\" and "/" become "_", lower case, + ".content".
  static std::optional<std::string> PathToBundleName(const std::string& path);
  // "." + digest before the last dot (unless that dot is the first character),
  // or at the end; names in SkipMd5Files come back unchanged.
  static std::string GetFileNameWithMd5(const std::string& fileName, const std::string& md5);
};
