/*
 * Checks three character tests and a dictionary parser with tables of UTF-8 text. Many hex escapes
 * pin down malformed input or code points at the edge of a range. Text the parser accepts is
 * compared as a whole map, rejected text by its exact error message.
 */
#include "util/string_utils.h"

#include <gtest/gtest.h>

namespace {

TEST(StringUtils, ContainChineseMark) {
  struct Case {
    const char* text;
    bool expected;
  } cases[] = {
      {"", false},
      {"hello, world.", false},
      {"你好世界", false},
      {"你好，世界", true},
      {"结束。", true},
      {"a~b", true},
      {"￥100", true},
      {"【公告】", true},
      {"“引用”", true},
      {"‘单’", true},
      {"（注）", true},
      {"问？答！", true},
      {"甲；乙：丙", true},
      {"ASCII ;:?!()", false},
      {"\xEF\xBC", false},  // a cut-off "，"
  };
  // A mark must be complete to match: '，' is EF BC 8C, so EF BC alone finds nothing. ASCII '~'
  // counts, while ASCII ';', ':', '?' and '!' do not.
  for (const Case& c : cases) EXPECT_EQ(StringUtils::ContainChineseMark(c.text), c.expected) << c.text;
}

TEST(StringUtils, ContainEmoj) {
  struct Case {
    std::string text;
    bool expected;
  } cases[] = {
      {"", false},
      {"plain text", false},
      {"中文ÿ\xEF\xBF\xBC", false},          // U+FFFC, just below the replacement character
      {"nice \xF0\x9F\x98\x80", true},       // U+1F600
      {"\xF0\x90\x80\x80", true},            // U+10000, the first beyond the BMP
      {"a\xEF\xBF\xBD", true},               // U+FFFD itself
      {"bad \xFF byte", true},               // not UTF-8: reads as U+FFFD
      {"\xED\xA0\xBD\xED\xB8\x80", true},    // a surrogate pair encoded byte-wise
  };
  // The threshold is U+FFFD, so undecodable bytes, which read as that character, also give true.
  for (const Case& c : cases) EXPECT_EQ(StringUtils::ContainEmoj(c.text), c.expected) << c.text;
}

TEST(StringUtils, IsChineseIsTrueForAnyCharacterOutsideTheRange) {
  struct Case {
    const char* text;
    bool expected;
  } cases[] = {
      {"", false},
      {"中文", false},
      {"\xE4\xB8\x80\xE9\xBE\xA5", false},  // U+4E00 and U+9FA5, the ends of the range
      {"中a文", true},
      {"a", true},
      {"中文，", true},
      {"\xE9\xBE\xA6", true},               // U+9FA6, just past the range
      {"\xE4\xB7\xBF", true},               // U+4DFF, just before it
      {"中\xF0\xA0\x80\x80", true},         // U+20000, beyond the BMP
  };
  // One character outside U+4E00 to U+9FA5 is enough for true, as the 'a' in "中a文" shows; empty
  // text has none and gives false.
  for (const Case& c : cases) EXPECT_EQ(StringUtils::IsChinese(c.text), c.expected) << c.text;
}

using Dict = std::map<std::string, std::string>;

TEST(StringUtils, ParseDictionary) {
  struct Case {
    const char* text;
    Dict expected;
  } cases[] = {
      {"a: 1|b:2||", {{"a", "1"}, {"b", "2"}}},
      {"", {}},
      {"|||", {}},
      {" key \t:\t value with spaces ", {{"key", "value with spaces"}}},
      {"url:http://host:80/x", {{"url", "http://host:80/x"}}},
      {"k:", {{"k", ""}}},
      {":v", {{"", "v"}}},
      {"\xE3\x80\x80名字\xE3\x80\x80:\xE3\x80\x80小明\xE3\x80\x80", {{"名字", "小明"}}},  // ideographic spaces
  };
  // Empty pieces between '|' are dropped. Each other piece splits at its first ':' only, so the
  // url case keeps its later colons in the value. Spaces inside a value survive the trimming.
  for (const Case& c : cases) {
    std::string error;
    auto result = StringUtils::ParseDictionary(c.text, &error);
    ASSERT_TRUE(result) << c.text << ": " << error;
    EXPECT_EQ(*result, c.expected) << c.text;
  }
}

TEST(StringUtils, ParseDictionaryErrors) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"a:1|oops|b:2", "The dictionary piece has no ':': oops"},
      {" |a:1", "The dictionary piece has no ':':  "},
      {"a:1|b:2| a :3", "An item with the same key has already been added. Key: a"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(StringUtils::ParseDictionary(c.text, &error)) << c.text;
    // A lone space is not an empty piece, so it fails and is quoted untrimmed. Keys are compared
    // after trimming, which makes " a " a duplicate of "a".
    EXPECT_EQ(error, c.error);
  }
  EXPECT_FALSE(StringUtils::ParseDictionary("x"));  // the error text is optional
}

}  // namespace
