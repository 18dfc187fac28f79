/*
 * Fills placeholders in one pass over the format. Inserted values are not scanned again, so braces
 * inside a value come out as they are.
 */
#include "util/text_format.h"

#include <charconv>
#include <cmath>

namespace util {

std::string ToText(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, res.ptr);
}

std::string FormatPositional(std::string_view format, const std::vector<std::string>& values) {
  std::string out;
  out.reserve(format.size() + 16);
  for (size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    // Doubled braces are tested before placeholders, so "{{0}}" gives "{0}".
    if (c == '{' && i + 1 < format.size() && format[i + 1] == '{') {
      out += '{';
      ++i;
      continue;
    }
    if (c == '}' && i + 1 < format.size() && format[i + 1] == '}') {
      out += '}';
      ++i;
      continue;
    }
    if (c == '{') {
      size_t close = format.find('}', i);
      if (close != std::string_view::npos) {
        std::string_view inner = format.substr(i + 1, close - i - 1);
        unsigned index = 0;
        auto [p, ec] = std::from_chars(inner.data(), inner.data() + inner.size(), index);
        // With two values, "{5}" and "{0:x}" both fail this test; the brace is then copied alone
        // and the rest follows character by character.
        if (ec == std::errc() && p == inner.data() + inner.size() && !inner.empty() && index < values.size()) {
          out += values[index];
          // The loop's own increment then steps past the closing brace.
          i = close;
          continue;
        }
      }
    }
    out += c;
  }
  return out;
}

}  // namespace util
