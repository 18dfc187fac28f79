#pragma once
// UTF-8 <-> UTF-16 conversion with the replacement rules of the platform's
// text encoders: an ill-formed UTF-8 sequence or an unpaired surrogate becomes
// U+FFFD instead of failing.
#include <string>
#include <string_view>

namespace crypto {

std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);
// The text with every ill-formed sequence replaced by U+FFFD.
std::string SanitizeUtf8(std::string_view text);

}  // namespace crypto
