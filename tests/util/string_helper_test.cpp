/*
 * Checks conversions from text and hex to bytes, and from values and lists to text. Hex parsing
 * gives a result that tests false on bad input and can write the reason through an optional
 * pointer. Its cases are therefore split into inputs compared by bytes and inputs compared by
 * exact message.
 */
#include "util/string_helper.h"

#include <gtest/gtest.h>

#include <list>

namespace {

using Bytes = std::vector<uint8_t>;

TEST(StringHelper, TextToBytes) {
  const Bytes expected = {'a', 0xC3, 0xA9, 0xE4, 0xB8, 0xAD};  // "aé中"
  EXPECT_EQ(StringHelper::ToBytes("aé中"), expected);
  EXPECT_EQ(StringHelper::ToByteArray("aé中"), expected);
  EXPECT_EQ(StringHelper::ToUtf8("aé中"), expected);
  // The explicit length 3 keeps the embedded NUL; built from the literal alone, the string would
  // end after 'a'.
  EXPECT_EQ(StringHelper::ToBytes(std::string("a\0b", 3)), (Bytes{'a', 0, 'b'}));
}

TEST(StringHelper, HexToBytes) {
  struct Case {
    const char* hex;
    Bytes expected;
  } cases[] = {
      {"", {}},
      {"00", {0x00}},
      {"0aFf", {0x0A, 0xFF}},
      {"DEADbeef01", {0xDE, 0xAD, 0xBE, 0xEF, 0x01}},
  };
  for (const Case& c : cases) {
    auto bytes = StringHelper::HexToBytes(c.hex);
    // ASSERT leaves the test on failure, because the next line dereferences the result.
    ASSERT_TRUE(bytes) << c.hex;
    EXPECT_EQ(*bytes, c.expected) << c.hex;
  }
}

TEST(StringHelper, HexToBytesErrors) {
  struct Case {
    const char* hex;
    const char* error;
  } cases[] = {
      {"abc", "The binary key cannot have an odd number of digits: abc"},
      {"0", "The binary key cannot have an odd number of digits: 0"},
      {"0g", "The binary key has a character that is not a hex digit at 1: 0g"},
      {"-1", "The binary key has a character that is not a hex digit at 0: -1"},
      {"12 4", "The binary key has a character that is not a hex digit at 2: 12 4"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(StringHelper::HexToBytes(c.hex, &error)) << c.hex;
    // Positions count from 0: in "12 4" the space is at 2.
    EXPECT_EQ(error, c.error);
  }
}

TEST(StringHelper, FmtAndListToString) {
  EXPECT_EQ(StringHelper::Fmt("{1}-{0}", 1, "b"), "b-1");
  // A comma follows each element, the last included, so an empty list gives no comma.
  EXPECT_EQ(StringHelper::ListToString(std::vector<int>{1, 2}), "1,2,");
  EXPECT_EQ(StringHelper::ListToString(std::vector<int>{}), "");
  EXPECT_EQ(StringHelper::ListToString(std::list<std::string>{"a", "", "c"}), "a,,c,");
  EXPECT_EQ(StringHelper::ListToString(std::vector<double>{0.5, -2}), "0.5,-2,");
  EXPECT_EQ(StringHelper::ListToString(std::vector<bool>{true, false}), "True,False,");
}

TEST(StringHelper, MessageToStrIsNone) {
  EXPECT_FALSE(StringHelper::MessageToStr(42));
  EXPECT_FALSE(StringHelper::MessageToStr(std::string("message")));
}

}  // namespace
