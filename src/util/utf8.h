#pragma once
// UTF-8 decoding for the text tests. Bytes that do not form a valid sequence
// (stray continuation bytes, overlong forms, encoded surrogates, values above
// U+10FFFF) decode to U+FFFD, one per byte.
#include <cstddef>
#include <string>
#include <string_view>

namespace util {

constexpr char32_t kReplacementCharacter = 0xFFFD;

// Decodes the code point at `pos` into `out`; returns the bytes it took (≥ 1).
size_t DecodeUtf8At(std::string_view text, size_t pos, char32_t& out);

// Calls f(code point) for each code point; stops early when f returns false.
template <class F>
bool ForEachCodePoint(std::string_view text, F&& f) {
  for (size_t pos = 0; pos < text.size();) {
    char32_t cp;
    pos += DecodeUtf8At(text, pos, cp);
    if (!f(cp)) return false;
  }
  return true;
}

// The code points of the text (see DecodeUtf8At for malformed bytes).
std::u32string ToCodePoints(std::string_view text);

// The Unicode white space characters (the set a text trim removes).
bool IsWhiteSpace(char32_t cp);
// The text without leading and trailing white space.
std::string_view TrimWhiteSpace(std::string_view text);

}  // namespace util
