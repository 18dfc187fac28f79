#pragma once
// LogUtils: the shell's logging functions, at three levels, onto the platform log.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/log.h"
#include "engine/math.h"
#include "util/text_format.h"

class LogUtils {
 public:
  template <class... A>
  static void Log(std::string_view format, const A&... values) {
    Write(engine::LogLevel::Info, util::Fmt(format, values...));
  }
  template <class... A>
  static void LogWarning(std::string_view format, const A&... values) {
    Write(engine::LogLevel::Warning, util::Fmt(format, values...));
  }
  template <class... A>
  static void LogError(std::string_view format, const A&... values) {
    Write(engine::LogLevel::Error, util::Fmt(format, values...));
  }
  // "<color=#rrggbbaa>" + format + "</color>", formatted with the values. The
  // markup is kept on a terminal-less log and shown as colour on a terminal.
  template <class... A>
  static void LogInColor(std::string_view format, engine::ColorF colour, const A&... values) {
    Write(engine::LogLevel::Info, util::Fmt(ColorMarkup(format, colour), values...));
  }
  static std::string ColorMarkup(std::string_view format, engine::ColorF colour);
  // hour ":" minute ":" second "." millisecond "-" (frame mod 999) ": " text.
  static std::string GetLogFormat(std::string_view text);

  static void Write(engine::LogLevel level, std::string_view text);
  // A line of the game's scripts (LogUtils from Lua, print): filtered by its own level.
  static void WriteFromScript(engine::LogLevel level, std::string_view text);
};
