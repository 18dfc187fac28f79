/*
 * Reads the application-version record, checking each member's type before taking it, so a wrongly
 * typed member keeps its default instead of throwing.
 */
#include "assets/version_data.h"

#include <nlohmann/json.hpp>

namespace vesk {

std::optional<VersionData> VersionData::Parse(const std::string& json) {
  // With exceptions turned off, malformed text gives a discarded value, which the next line tests.
  auto doc = nlohmann::json::parse(json, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
  VersionData data;
  if (auto it = doc.find("Name"); it != doc.end() && it->is_string()) data.Name = it->get<std::string>();
  if (auto it = doc.find("ForceUpdate"); it != doc.end() && it->is_boolean()) data.ForceUpdate = it->get<bool>();
  if (auto it = doc.find("DownloadUrl"); it != doc.end() && it->is_string()) data.DownloadUrl = it->get<std::string>();
  return data;
}

}  // namespace vesk
