/*
 * Checks conversion between UTF-8 and UTF-16 and the repair of ill-formed input. Bad parts turn
 * into U+FFFD instead of failing the call, and a trip through UTF-16 must repair UTF-8 exactly as
 * SanitizeUtf8 does.
 */
#include "net/crypto/utf16.h"

#include <gtest/gtest.h>

namespace {

TEST(Utf16, ConvertsBmpAndSupplementaryCharacters) {
  // The emoji is U+1F600: less 0x10000 that is 0xF600, whose upper bits 0x3D and lower ten bits
  // 0x200 give D83D and DE00.
  EXPECT_EQ(crypto::Utf8ToUtf16("a密😀"), (std::u16string{u'a', u'\u5bc6', char16_t(0xD83D), char16_t(0xDE00)}));
  EXPECT_EQ(crypto::Utf16ToUtf8(u"a密😀"), "a密😀");
}

TEST(Utf16, AnUnpairedSurrogateBecomesTheReplacementCharacter) {
  EXPECT_EQ(crypto::Utf16ToUtf8(std::u16string{u'a', char16_t(0xD83D), u'b'}), "a\uFFFDb");
  EXPECT_EQ(crypto::Utf16ToUtf8(std::u16string{char16_t(0xDE00)}), "\uFFFD");
}

struct IllFormedCase {
  const char* name;
  const char* input;
  const char* sanitized;
};

// A sequence that is valid as far as it goes, such as E2 82, gets one mark. Bytes that cannot form
// such a start get one each, so ED A0 80 gives three.
const IllFormedCase kIllFormed[] = {
    {"Overlong", "\xC0\xAF", "\uFFFD\uFFFD"},
    {"CutSequence", "a\xE2\x82", "a\uFFFD"},
    {"CutThenAscii", "\xE2\x82z", "\uFFFDz"},
    {"EncodedSurrogate", "\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},
    {"AboveUnicode", "\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"LoneContinuation", "\x80", "\uFFFD"},
    {"WellFormedIsKept", "ok 密码 😀", "ok 密码 😀"},
};

class Utf8IllFormed : public testing::TestWithParam<IllFormedCase> {};

TEST_P(Utf8IllFormed, ReplacesEachBadPartWithOneReplacementCharacter) {
  EXPECT_EQ(crypto::SanitizeUtf8(GetParam().input), GetParam().sanitized);
  EXPECT_EQ(crypto::Utf16ToUtf8(crypto::Utf8ToUtf16(GetParam().input)), GetParam().sanitized);
}

INSTANTIATE_TEST_SUITE_P(Replacement, Utf8IllFormed, testing::ValuesIn(kIllFormed),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
