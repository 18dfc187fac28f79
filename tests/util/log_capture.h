/*
 * Registers a listener on construction, removes it on destruction, and stores a copy of each line
 * with its level in order of arrival.
 */
#pragma once
// Collects the platform log lines written while it lives.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/log.h"

class LogCapture {
 public:
  LogCapture() {
    id_ = engine::platform_log::AddListener(
        [this](engine::LogLevel level, std::string_view text) { lines.emplace_back(level, std::string(text)); });
  }
  ~LogCapture() { engine::platform_log::RemoveListener(id_); }
  // The listener holds this object's address, and a copy would remove the same id again.
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::pair<engine::LogLevel, std::string>> lines;

 private:
  int id_;
};
