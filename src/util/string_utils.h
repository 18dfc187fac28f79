#pragma once
// Text tests and the "k:v|k:v" dictionary form used by scripts and stored data.
// Texts are UTF-8; tests that the scripts define on characters work on the
// decoded code points (a code point beyond U+FFFF is one UTF-16 surrogate pair).
#include <map>
#include <optional>
#include <string>
#include <string_view>

class StringUtils {
 public:
  // Whether some character is one of the marks ，。；？~！：‘“”’【】（）￥ (ASCII tilde included).
  static bool ContainChineseMark(std::string_view text);
  // Whether some UTF-16 unit of the text is a surrogate or U+FFFD: any character
  // beyond the Basic Multilingual Plane (most emoji), U+FFFD itself, or a byte
  // that is not valid UTF-8 (it reads as U+FFFD).
  static bool ContainEmoj(std::string_view text);
  // NOTE the sense: true when the text holds at least one character OUTSIDE
  // U+4E00..U+9FA5; false for an empty text and for one made only of such
  // characters. Scripts and stored data depend on this meaning as it is.
  static bool IsChinese(std::string_view text);
  // Splits at "|" (empty pieces skipped), each piece at its first ":" into a
  // key and a value trimmed of white space. A piece without ":" or a repeated
  // key fails: the result is empty and `error` (when given) says why.
  static std::optional<std::map<std::string, std::string>> ParseDictionary(std::string_view text,
                                                                           std::string* error = nullptr);
};
