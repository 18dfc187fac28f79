#pragma once
// Positional formatting in the style the scripts and log texts use:
// "{0} of {1}" with the values' texts. "{{" and "}}" are literal braces;
// a placeholder without a value is kept as written.
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace util {

std::string FormatPositional(std::string_view format, const std::vector<std::string>& values);

inline std::string ToText(std::string_view s) { return std::string(s); }
inline std::string ToText(const std::string& s) { return s; }
inline std::string ToText(const char* s) { return s ? s : ""; }
inline std::string ToText(bool b) { return b ? "True" : "False"; }
std::string ToText(double v);  // shortest text that reads back the same value
inline std::string ToText(float v) { return ToText(static_cast<double>(v)); }
template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
std::string ToText(T v) {
  return std::to_string(v);
}

template <class... A>
std::string Fmt(std::string_view format, const A&... values) {
  return FormatPositional(format, {ToText(values)...});
}

}  // namespace util
