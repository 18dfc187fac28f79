#pragma once
// Byte and text conversions for the scripts.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/text_format.h"

class StringHelper {
 public:
  // The value of one hexadecimal digit (either case), or -1.
  static int HexValue(char c);
  // The UTF-8 bytes of the text (texts are UTF-8 already); the three names are one operation.
  static std::vector<uint8_t> ToBytes(std::string_view text) { return {text.begin(), text.end()}; }
  static std::vector<uint8_t> ToByteArray(std::string_view text) { return ToBytes(text); }
  static std::vector<uint8_t> ToUtf8(std::string_view text) { return ToBytes(text); }

  // Two hex digits (either case) per byte. An odd number of digits or a non-hex
  // digit fails: the result is empty and `error` (when given) says why.
  static std::optional<std::vector<uint8_t>> HexToBytes(std::string_view hex, std::string* error = nullptr);

  template <class... A>
  static std::string Fmt(std::string_view format, const A&... values) {
    return util::Fmt(format, values...);
  }

  // Each element's text followed by "," — "1,2," for [1, 2], "" for an empty list.
  template <class List>
  static std::string ListToString(const List& list) {
    std::string out;
    for (const auto& element : list) out += util::ToText(element) + ",";
    return out;
  }

  // Messages have no text form: always none.
  template <class T>
  static std::optional<std::string> MessageToStr(const T&) {
    return std::nullopt;
  }
};
