/*
 * Decodes one code point at a time, and the other functions walk the text by the length it
 * returns. A rejected sequence counts as one byte, so a walk moves on and tries again at the next
 * byte.
 */
#include "util/utf8.h"

namespace util {

size_t DecodeUtf8At(std::string_view text, size_t pos, char32_t& out) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(pos);
  // Set in advance so that every early return below reports it.
  out = kReplacementCharacter;
  if (lead < 0x80) {
    out = lead;
    return 1;
  }
  size_t length;
  char32_t cp, min;
  if ((lead & 0xE0) == 0xC0) {
    // The minimum is the smallest value needing this length: C0 80 decodes to 0, below 0x80, and
    // is refused as overlong.
    length = 2, cp = lead & 0x1F, min = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, cp = lead & 0x0F, min = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, cp = lead & 0x07, min = 0x10000;
  } else {
    return 1;
  }
  if (pos + length > text.size()) return 1;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(pos + i) & 0xC0) != 0x80) return 1;
    // E4 B8 AD builds up as 0x4, 0x138, then 0x4E2D.
    cp = (cp << 6) | (byte(pos + i) & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 1;
  out = cp;
  return length;
}

std::u32string ToCodePoints(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  ForEachCodePoint(text, [&](char32_t cp) {
    out += cp;
    return true;
  });
  return out;
}

bool IsWhiteSpace(char32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
         cp == 0x3000;
}

std::string_view TrimWhiteSpace(std::string_view text) {
  // For " a b ", begin becomes 1 and end 4; text of white space alone leaves begin above end.
  size_t begin = text.size(), end = 0;
  for (size_t pos = 0; pos < text.size();) {
    char32_t cp;
    size_t length = DecodeUtf8At(text, pos, cp);
    if (!IsWhiteSpace(cp)) {
      if (begin == text.size()) begin = pos;
      end = pos + length;
    }
    pos += length;
  }
  return begin < end ? text.substr(begin, end - begin) : std::string_view();
}

}  // namespace util
