/*
 * Keeps one process-wide map of text settings behind a mutex, filled by LoadFile and Set and read
 * by Get and GetInt. Later writes replace earlier ones, so a Set that must win over the file has
 * to come after LoadFile.
 */
#include "app/app_settings.h"

#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>

#include "util/log_utils.h"

namespace {
std::mutex g_lock;  // settings are read from the network threads too
}

// Callers hold g_lock for as long as they use the returned reference.
std::map<std::string, std::string>& AppSettings::values() {
  static std::map<std::string, std::string> v;
  return v;
}

void AppSettings::LoadFile(const std::string& dataFolder) {
  std::string path = dataFolder + "/settings.json";
  std::ifstream in(path);
  if (!in) return;
  std::stringstream buf;
  buf << in.rdbuf();
  nlohmann::json doc = nlohmann::json::parse(buf.str(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    LogUtils::LogError("settings file ignored, not a JSON object: {0}", path);
    return;
  }
  std::lock_guard<std::mutex> guard(g_lock);
  for (auto& [key, v] : doc.items()) {
    // Numbers and booleans are kept as their JSON text, so 8080 becomes "8080"; null, arrays and
    // nested objects are skipped.
    if (v.is_string()) values()[key] = v.get<std::string>();
    else if (v.is_number() || v.is_boolean()) values()[key] = v.dump();
  }
}

void AppSettings::Set(const std::string& key, const std::string& value) {
  std::lock_guard<std::mutex> guard(g_lock);
  values()[key] = value;
}

std::string AppSettings::Get(const std::string& key, const std::string& def) {
  std::lock_guard<std::mutex> guard(g_lock);
  auto it = values().find(key);
  return it == values().end() ? def : it->second;
}

// Must not take g_lock itself: Get does, and std::mutex is not recursive. "3.7" gives 3; empty,
// non-numeric or out-of-range text gives def.
int AppSettings::GetInt(const std::string& key, int def) {
  std::string v = Get(key, "");
  if (v.empty()) return def;
  try {
    return std::stoi(v);
  } catch (...) {
    return def;
  }
}

void AppSettings::Clear() {
  std::lock_guard<std::mutex> guard(g_lock);
  values().clear();
}
