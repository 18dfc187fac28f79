/*
 * Registers a listener with the platform log for the object's lifetime and stores a copy of every
 * line, which tests then search by level or substring. A mutex guards the stored lines, so logging
 * and reading may happen on different threads.
 */
#pragma once
// Collects the platform log while alive.
#include <mutex>
#include <string>
#include <vector>

#include "engine/log.h"

namespace testing_support {

class LogCapture {
 public:
  LogCapture() {
    id_ = engine::platform_log::AddListener([this](engine::LogLevel level, std::string_view text) {
      std::lock_guard<std::mutex> guard(lock_);
      lines_.push_back({level, std::string(text)});
    });
  }
  ~LogCapture() { engine::platform_log::RemoveListener(id_); }

  struct Line {
    engine::LogLevel level;
    std::string text;
  };
  // Returns a copy, so Count and Contains search a snapshot and hold the lock only while copying.
  std::vector<Line> lines() const {
    std::lock_guard<std::mutex> guard(lock_);
    return lines_;
  }
  // Number of lines at `level` that contain `needle`.
  int Count(engine::LogLevel level, const std::string& needle) const {
    int n = 0;
    for (const Line& l : lines())
      if (l.level == level && l.text.find(needle) != std::string::npos) ++n;
    return n;
  }
  bool Contains(const std::string& needle) const {
    for (const Line& l : lines())
      if (l.text.find(needle) != std::string::npos) return true;
    return false;
  }
  void Clear() {
    std::lock_guard<std::mutex> guard(lock_);
    lines_.clear();
  }

 private:
  mutable std::mutex lock_;
  std::vector<Line> lines_;
  int id_;
};

}  // namespace testing_support
