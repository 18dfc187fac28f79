#pragma once
// The application-version record on the content server: the application
// version the content needs, whether older applications must update, and
// where the new application is found.
#include <optional>
#include <string>

namespace vesk {

struct VersionData {
  std::string Name;
  bool ForceUpdate = false;
  std::string DownloadUrl;

  // A JSON object with "Name", "ForceUpdate" and "DownloadUrl"; none when the
  // text is not such an object. Missing members keep their defaults.
  static std::optional<VersionData> Parse(const std::string& json);
};

}  // namespace vesk
