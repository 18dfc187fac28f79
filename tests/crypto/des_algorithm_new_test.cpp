/*
 * Pins the output of the DES password cipher, from a single 8-byte block up to the percent-escaped
 * text that the server receives. The block cases check the bit conventions against fixed answers.
 * The password tests then cover the whole path of UTF-16 conversion, zero padding, encryption and
 * escaping, and the way back. A last group feeds the decoder text that the encoder does not write
 * and compares the result with that of a well-formed twin.
 */
#include "net/crypto/des_algorithm_new.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <string>

#include "crypto_test_support.h"
#include "net/crypto/encrypt_utils.h"
#include "net/crypto/utf16.h"

using crypto_test::FromHex;
using crypto_test::ToHex;

namespace {

constexpr DesConventions kStandard = DesConventions::Standard();
constexpr DesConventions kVariant{};
constexpr DesConventions kOnlyLsbBits{true, false, true};
constexpr DesConventions kOnlySBoxLsb{false, true, true};
// The third flag works the other way round: false is the departure from the standard here, while
// the two constants above keep it true.
constexpr DesConventions kOnlyNoSwap{false, false, false};

// The 8-character client key the login enciphers the password with.
constexpr const char* kClientKey = "w2=5=8pd";

// Key, plain and cipher are 16 hex digits each, since the test reads 8 bytes from them, and upper
// case, since plain and cipher are compared with ToHex output. The plain block of VariantClientKey
// is "abc" as little-endian UTF-16 with one zero unit of padding.
struct BlockCase {
  const char* name;
  DesConventions conventions;
  const char* key;
  const char* plain;
  const char* cipher;
};

// Standard DES known answers, then the server's variant and each of its
// conventions alone (those answers come from a separate implementation).
const BlockCase kBlockCases[] = {
    {"Fips46Example", kStandard, "133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
    {"NowIsThe", kStandard, "0123456789ABCDEF", "4E6F772069732074", "3FA40E8A984D4815"},
    {"ZeroCipherText", kStandard, "0E329232EA6D0D73", "8787878787878787", "0000000000000000"},
    {"ZeroKeyZeroBlock", kStandard, "0000000000000000", "0000000000000000", "8CA64DE9C1B123A7"},
    {"OnesKeyOnesBlock", kStandard, "FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "7359B2163E4EDC58"},
    {"VariantFipsInput", kVariant, "133457799BBCDFF1", "0123456789ABCDEF", "D172A2135BDCCB97"},
    {"VariantZeros", kVariant, "0000000000000000", "0000000000000000", "ACEC93D9A7C03C98"},
    {"VariantClientKey", kVariant, "7732356338706400", "6100620063000000", "DF08C07EADFCAED3"},
    {"OnlyLsbBits", kOnlyLsbBits, "133457799BBCDFF1", "0123456789ABCDEF", "FB277DB61F972025"},
    {"OnlyLsbBitsZeros", kOnlyLsbBits, "0000000000000000", "0000000000000000", "3165B297838DC4E5"},
    {"OnlySBoxLsb", kOnlySBoxLsb, "133457799BBCDFF1", "0123456789ABCDEF", "772C402DBF2BA134"},
    {"OnlyNoSwap", kOnlyNoSwap, "133457799BBCDFF1", "0123456789ABCDEF", "4AD423A80F05780A"},
};

class DesBlock : public testing::TestWithParam<BlockCase> {};

TEST_P(DesBlock, EncryptsToTheKnownAnswerAndDecryptsBack) {
  const BlockCase& c = GetParam();
  DESAlgorithmNew des(c.conventions);
  crypto::Bytes key = FromHex(c.key), plain = FromHex(c.plain);
  des.SetKey(std::span<const std::uint8_t, 8>(key.data(), 8));
  std::array<std::uint8_t, 8> cipher{}, back{};
  des.RunDes(DESAlgorithmNew::ENCRYPT, std::span<const std::uint8_t, 8>(plain.data(), 8), cipher);
  EXPECT_EQ(ToHex(cipher), c.cipher);
  des.RunDes(DESAlgorithmNew::DECRYPT, cipher, back);
  EXPECT_EQ(ToHex(back), c.plain);
}

INSTANTIATE_TEST_SUITE_P(Known, DesBlock, testing::ValuesIn(kBlockCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The text "a" is 2 bytes in UTF-16, padded to one block, and so gives 8 cipher bytes: %99, l, X,
// %CD, %93, %E1, %23, %26. "abc123" is 12 bytes and gives 16, which is two blocks.
struct PwdCase {
  const char* name;
  const char* text;
  const char* key;
  const char* encoded;
};

// What the server receives: pinned so that a change of the wire form shows.
const PwdCase kPwdCases[] = {
    {"Empty", "", kClientKey, ""},
    {"OneCharacter", "a", kClientKey, "%99lX%CD%93%E1%23%26"},
    {"ThreeBlocks", "abc123", kClientKey, "%28F%8AG%0BR%D6%29%88%D4A%C8%AD%F8%D9%E2"},
    {"SixteenCharacters", "Passw0rd!2024xyz", kClientKey,
     "%16%B8%3D%E5%97%8E%2D%10E%E8%5FwX%CA1%11%05J%2F%86%11%BA%EF%22qK%2C%DC%F2%26%DB%A6"},
    {"Chinese", "密码", kClientKey, "%A0%82%0B%BB%EE%25q%21"},
    {"EmojiShortKey", "p😀", "k", "%FCf%C2%2B%04%DBe%FE"},
    {"EmptyKey", "x", "", "z%04gr%D2D%B1%E8"},
};

class EncodePwdKnown : public testing::TestWithParam<PwdCase> {};

TEST_P(EncodePwdKnown, GivesThePinnedTextAndDecodesBack) {
  const PwdCase& c = GetParam();
  DESAlgorithmNew des;
  EXPECT_EQ(des.EncodePwd(c.text, c.key), c.encoded);
  EXPECT_EQ(des.DecodePwd(c.encoded, c.key), c.text);
  EXPECT_EQ(EncryptUtils::EncodePwd(c.text, c.key), c.encoded);
}

INSTANTIATE_TEST_SUITE_P(Pinned, EncodePwdKnown, testing::ValuesIn(kPwdCases),
                         [](const auto& info) { return std::string(info.param.name); });

const char* const kTexts[] = {"a", "password", "Passw0rd!2024xyz", "seven c", "密码测试", "emoji 😀👍 mix"};
// The last key needs its explicit length: built from the literal alone it would end at the leading
// NUL and equal the empty key.
const std::string kKeys[] = {"", "k", kClientKey, "a key longer than eight bytes", "密钥", std::string("\0\xff", 2)};

TEST(EncodePwd, RoundTripsEveryTextUnderEveryKey) {
  DESAlgorithmNew des;
  for (std::string text : kTexts) {
    for (const std::string& key : kKeys) {
      std::string encoded = des.EncodePwd(text, key);
      // The key is reported by its index because some keys hold bytes that do not print.
      EXPECT_EQ(des.DecodePwd(encoded, key), text) << "text '" << text << "' key #" << &key - kKeys;
    }
  }
  // The embedded NUL survives when it is not at the end.
  EXPECT_EQ(des.DecodePwd(des.EncodePwd(std::string("a\0b", 3), kClientKey), kClientKey), std::string("a\0b", 3));
}

TEST(EncodePwd, WritesOnlyLettersDigitsAndPercentEscapes) {
  DESAlgorithmNew des;
  for (std::string text : kTexts) {
    std::string encoded = des.EncodePwd(text, kClientKey);
    // Rounds up to whole blocks of 8 bytes: "seven c" has 7 units, so (14 + 7) / 8 = 2 blocks, or
    // 16 cipher bytes.
    std::size_t blocks = (crypto::Utf8ToUtf16(text).size() * 2 + 7) / 8;
    int bytes = 0;
    // The header counts one cipher byte per turn, also after continue, while the body moves i by 1
    // for a plain character and by 3 for an escape.
    for (std::size_t i = 0; i < encoded.size(); ++bytes) {
      char c = encoded[i];
      if (std::isalnum(static_cast<unsigned char>(c))) {
        ++i;
        continue;
      }
      ASSERT_EQ(c, '%') << encoded;
      // Has to end the test on failure, since the loop below reads the two characters after the
      // percent sign.
      ASSERT_LE(i + 3, encoded.size()) << encoded;
      for (int k = 1; k <= 2; ++k)
        EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(encoded[i + k])) && !std::islower(encoded[i + k]))
            << encoded;
      i += 3;
    }
    EXPECT_EQ(static_cast<std::size_t>(bytes), blocks * 8) << encoded;
  }
}

TEST(EncodePwd, UsesOnlyTheFirstEightKeyBytesAndPadsShortKeysWithZeros) {
  DESAlgorithmNew des;
  const std::string text = "secret!";
  EXPECT_EQ(des.EncodePwd(text, std::string(kClientKey) + "anything"), des.EncodePwd(text, kClientKey));
  EXPECT_EQ(des.EncodePwd(text, "k"), des.EncodePwd(text, std::string("k\0\0\0\0\0\0\0", 8)));
  EXPECT_EQ(des.EncodePwd(text, ""), des.EncodePwd(text, std::string(8, '\0')));
  EXPECT_NE(des.EncodePwd(text, "k"), des.EncodePwd(text, ""));
}

TEST(EncodePwd, AnInstanceCarriesNothingFromOneCallToTheNext) {
  DESAlgorithmNew reused;
  reused.EncodePwd("first text", "key one!");
  // Two escapes and eight letters make ten cipher bytes, so this call ends in a partial block that
  // must not affect the next one.
  reused.DecodePwd("%12%34abcdefgh", "other");
  EXPECT_EQ(reused.EncodePwd("abc123", kClientKey), DESAlgorithmNew().EncodePwd("abc123", kClientKey));
}

// Four UTF-16 units fill a block exactly, so these two NULs are text and not padding. The decoder
// cannot tell the two apart and strips both.
TEST(DecodePwd, DropsTrailingNulCharacters) {
  DESAlgorithmNew des;
  EXPECT_EQ(des.DecodePwd(des.EncodePwd(std::string("ab\0\0", 4), kClientKey), kClientKey), "ab");
}

TEST(DecodePwd, AcceptsLowerCaseEscapes) {
  DESAlgorithmNew des;
  std::string encoded = des.EncodePwd("Passw0rd!2024xyz", kClientKey);
  std::string lowered = encoded;
  for (std::size_t i = 0; i < lowered.size(); ++i)
    if (lowered[i] == '%') {
      lowered[i + 1] = static_cast<char>(std::tolower(lowered[i + 1]));
      lowered[i + 2] = static_cast<char>(std::tolower(lowered[i + 2]));
      i += 2;
    }
  // If no escape held a letter digit, the lowered text would be unchanged and the test would show
  // nothing.
  ASSERT_NE(lowered, encoded);
  EXPECT_EQ(des.DecodePwd(lowered, kClientKey), "Passw0rd!2024xyz");
}

// Digits past F go on counting and the sum is cut to a byte: in "%zz" each z is 35, so 35 * 16 +
// 35 = 595 = 0x253 leaves 0x53, and "%G0" gives 256, which leaves 0. A character that is no letter
// or digit counts zero, so "%-1" is 1. The two-byte é acts as one character that starts an escape,
// and its literal is split so that 41 is not read as part of \xA9.
struct MalformedCase {
  const char* name;
  const char* text;
  const char* sameAs;  // a well-formed text that must decode the same
};

// Text that EncodePwd never produces still decodes without failing.
const MalformedCase kMalformed[] = {
    {"PartialBlockIsZeroPadded", "abc", "abc%00%00%00%00%00"},
    {"CutEscapeAtTheEndIsIgnored", "abcdefgh%4", "abcdefgh"},
    {"BareEscapeAtTheEndIsIgnored", "abcdefgh%", "abcdefgh"},
    {"LettersPastFCountOnward", "%G0%zz%10%00%00%00%00%00", "%00%53%10%00%00%00%00%00"},
    {"NonDigitCountsZero", "%-1%00%00%00%00%00%00%00", "%01%00%00%00%00%00%00%00"},
    {"AnyNonAlphanumericStartsAnEscape",
     "\xC3\xA9"
     "41~42%00%00%00%00%00%00",
     "%41%42%00%00%00%00%00%00"},
};

class DecodePwdMalformed : public testing::TestWithParam<MalformedCase> {};

TEST_P(DecodePwdMalformed, DecodesLikeItsWellFormedCounterpart) {
  DESAlgorithmNew des;
  EXPECT_EQ(des.DecodePwd(GetParam().text, kClientKey), des.DecodePwd(GetParam().sameAs, kClientKey));
}

INSTANTIATE_TEST_SUITE_P(Lenient, DecodePwdMalformed, testing::ValuesIn(kMalformed),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
