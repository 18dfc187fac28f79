/*
 * Converts text by way of single code points: NextCodePoint turns UTF-8 bytes into one, which
 * EncodeUtf32LE writes as four bytes, low byte first, and DecodeUtf32LE puts such groups together
 * again.
 */
#include "serialization/utf.h"

#include "engine/utf8.h"

namespace serialization_detail {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsScalar(char32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

// Decodes one code point starting at i and moves i past it.
char32_t NextCodePoint(std::string_view s, size_t& i) {
  // Needs i below the size, and always takes at least one byte, so the caller's loop ends.
  auto b = static_cast<unsigned char>(s[i++]);
  if (b < 0x80) return b;
  int extra;
  char32_t c;
  if ((b & 0xE0) == 0xC0) {
    extra = 1, c = b & 0x1F;
  } else if ((b & 0xF0) == 0xE0) {
    extra = 2, c = b & 0x0F;
  } else if ((b & 0xF8) == 0xF0) {
    extra = 3, c = b & 0x07;
  } else {
    return kReplacement;
  }
  for (int k = 0; k < extra; ++k) {
    // The byte that breaks a sequence is not consumed: E2 41 gives U+FFFD and then "A".
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return kReplacement;
    c = (c << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  // Rejects overlong forms by the number of extra bytes: C0 80 decodes to 0, below 0x80, so it is
  // replaced.
  static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
  return (c < kMinimum[extra] || !IsScalar(c)) ? kReplacement : c;
}
}  // namespace

std::vector<uint8_t> EncodeUtf32LE(std::string_view utf8) {
  std::vector<uint8_t> out;
  out.reserve(utf8.size() * 4);
  for (size_t i = 0; i < utf8.size();) {
    char32_t c = NextCodePoint(utf8, i);
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(c >> (8 * k)));
  }
  return out;
}

// Reads 4 * unitCount bytes one at a time, so alignment and host byte order do not matter. A zero
// unit does not end the text.
std::string DecodeUtf32LE(const uint8_t* units, size_t unitCount) {
  std::string out;
  for (size_t u = 0; u < unitCount; ++u) {
    const uint8_t* p = units + 4 * u;
    char32_t c = static_cast<char32_t>(p[0]) | static_cast<char32_t>(p[1]) << 8 |
                 static_cast<char32_t>(p[2]) << 16 | static_cast<char32_t>(p[3]) << 24;
    engine::AppendUtf8(out, c);
  }
  return out;
}

}  // namespace serialization_detail
