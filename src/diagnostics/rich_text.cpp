/*
 * Scans a label once from left to right, dropping the tags it knows and copying the rest.
 * ParseColour supplies the label's colour from pairs of hex digits.
 */
#include "diagnostics/rich_text.h"

#include <cstdlib>

namespace diagnostics {
namespace {

std::optional<engine::Rgba32> ParseColour(std::string_view hex) {
  if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
  // Alpha starts at 255 for the six-digit form: "ff8000" gives 255, 128, 0, 255.
  uint8_t c[4] = {0, 0, 0, 255};
  for (size_t i = 0; i < hex.size(); i += 2) {
    char buf[3] = {hex[i], hex[i + 1], 0};
    char* end = nullptr;
    const long v = std::strtol(buf, &end, 16);
    if (end != buf + 2) return std::nullopt;
    c[i / 2] = static_cast<uint8_t>(v);
  }
  return engine::Rgba32{c[0], c[1], c[2], c[3]};
}

}  // namespace

PlainLabel StripRichText(std::string_view s) {
  PlainLabel out;
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] == '<') {
      const size_t close = s.find('>', i);
      if (close != std::string_view::npos) {
        const std::string_view tag = s.substr(i + 1, close - i - 1);
        if (tag.rfind("color=#", 0) == 0) {
          // A colour that does not parse leaves this empty, so a later tag can still set it; the
          // tag is dropped either way.
          if (!out.color) out.color = ParseColour(tag.substr(7));
          i = close + 1;
          continue;
        }
        if (tag == "b" || tag == "/b" || tag == "i" || tag == "/i" || tag == "/color") {
          i = close + 1;
          continue;
        }
      }
    }
    // A "<" that starts no known tag is ordinary text, so "a < b" comes through whole.
    out.text += s[i++];
  }
  return out;
}

}  // namespace diagnostics
