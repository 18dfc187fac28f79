/*
 * Converts between UTF-8 byte strings and UTF-32 code points. Encoding swaps a value that has no
 * UTF-8 form for U+FFFD, while decoding drops bad bytes and leaves no mark. No state is kept
 * between calls.
 */
#include "engine/utf8.h"

namespace engine {

// The lead byte carries the length and the top bits, each following byte six more: U+20AC becomes
// E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;  // no UTF-8 form: the replacement character
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string ToUtf8(const std::u32string& s) {
  std::string out;
  out.reserve(s.size());
  for (char32_t c : s) AppendUtf8(out, c);
  return out;
}

std::u32string FromUtf8Valid(const std::string& s, size_t maxChars) {
  std::u32string out;
  size_t i = 0;
  while (i < s.size() && out.size() < maxChars) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte's top bits give the sequence length; 0 marks a stray continuation byte or an
    // impossible lead.
    const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) {
      ++i;
      continue;
    }
    char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    bool ok = true;
    for (size_t k = 1; k < n && ok; ++k) {
      const unsigned char cc = static_cast<unsigned char>(s[i + k]);
      ok = (cc >> 6) == 2;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are malformed too.
    static const char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (!ok || cp < kMin[n] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
      // Skips one byte, not n, so a good character after a bad lead survives: C3 41 drops C3 and
      // keeps 41.
      ++i;
      continue;
    }
    out += cp;
    i += n;
  }
  return out;
}

}  // namespace engine
