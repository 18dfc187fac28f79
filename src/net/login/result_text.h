#pragma once
// A decoded text as a result value: the text, or an empty value for none, so
// that ActionParam::Get<std::string> reads it back as missing.
#include <any>
#include <optional>
#include <string>

inline std::any ResultText(std::optional<std::string> text) {
  return text ? std::any(std::move(*text)) : std::any();
}
