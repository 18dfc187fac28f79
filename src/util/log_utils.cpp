/*
 * Passes finished text to the platform log, marking script lines with their source, and builds two
 * decorations: colour markup and a time-and-frame prefix.
 */
#include "util/log_utils.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "engine/player.h"

std::string LogUtils::ColorMarkup(std::string_view format, engine::ColorF colour) {
  engine::Rgba32 c = colour.ToRgba32();
  char hex[16];
  std::snprintf(hex, sizeof hex, "%02x%02x%02x%02x", c.r, c.g, c.b, c.a);
  // The format is wrapped before its values go in, so its placeholders survive for LogInColor to
  // fill.
  return std::string("<color=#") + hex + ">" + std::string(format) + "</color>";
}

std::string LogUtils::GetLogFormat(std::string_view text) {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t t = system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  long long ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  engine::Player* p = engine::Player::Current();
  long long frame = p ? p->time().frameCount % 999 : 0;
  // Numbers are not zero-padded: 9:05:03 and 7 ms at frame 1000 gives "9:5:3.7-1: ".
  return std::to_string(tm.tm_hour) + ":" + std::to_string(tm.tm_min) + ":" + std::to_string(tm.tm_sec) + "." +
         std::to_string(ms) + "-" + std::to_string(frame) + ": " + std::string(text);
}

void LogUtils::Write(engine::LogLevel level, std::string_view text) { engine::platform_log::Write(level, text); }

void LogUtils::WriteFromScript(engine::LogLevel level, std::string_view text) {
  engine::platform_log::Write(level, text, engine::LogSource::Script);
}
