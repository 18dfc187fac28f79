#pragma once
// UTF-8: encoding code points, and decoding that drops malformed bytes.
#include <string>

namespace engine {

// Appends a code point as UTF-8 (U+FFFD for surrogates and values past U+10FFFF).
void AppendUtf8(std::string& out, char32_t c);
// UTF-8 of code points.
std::string ToUtf8(const std::u32string& s);
// Code points of UTF-8, at most `maxChars`; malformed bytes (bad sequences,
// overlong forms, surrogates, values past U+10FFFF) are dropped.
std::u32string FromUtf8Valid(const std::string& s, size_t maxChars);

}  // namespace engine
