/*
 * The character tests share one pattern: the callback returns true to go on, and the negated
 * result of ForEachCodePoint says that some character stopped the walk. The dictionary parser
 * makes a single pass and drops the pairs already read when a piece fails.
 */
#include "util/string_utils.h"

#include "util/text_format.h"
#include "util/utf8.h"

namespace {

constexpr std::u32string_view kChineseMarks = U"，。；？~！：‘“”’【】（）￥";

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

}  // namespace

bool StringUtils::ContainChineseMark(std::string_view text) {
  return !util::ForEachCodePoint(text, [](char32_t cp) { return kChineseMarks.find(cp) == std::u32string_view::npos; });
}

bool StringUtils::ContainEmoj(std::string_view text) {
  // Emoji below 0x10000, such as U+2764, do not count.
  return !util::ForEachCodePoint(text, [](char32_t cp) { return cp < 0x10000 && cp != util::kReplacementCharacter; });
}

bool StringUtils::IsChinese(std::string_view text) {
  return !util::ForEachCodePoint(text, [](char32_t cp) { return cp >= 0x4E00 && cp <= 0x9FA5; });
}

std::optional<std::map<std::string, std::string>> StringUtils::ParseDictionary(std::string_view text,
                                                                               std::string* error) {
  std::map<std::string, std::string> result;
  size_t start = 0;
  // The start may equal the size after a trailing "|"; that last piece is empty and skipped, and
  // the next start ends the loop.
  while (start <= text.size()) {
    size_t bar = text.find('|', start);
    if (bar == std::string_view::npos) bar = text.size();
    std::string_view piece = text.substr(start, bar - start);
    start = bar + 1;
    if (piece.empty()) continue;
    // Later colons belong to the value: "a:b:c" gives key "a" and value "b:c".
    size_t colon = piece.find(':');
    if (colon == std::string_view::npos) {
      SetError(error, util::Fmt("The dictionary piece has no ':': {0}", piece));
      return std::nullopt;
    }
    std::string key(util::TrimWhiteSpace(piece.substr(0, colon)));
    std::string value(util::TrimWhiteSpace(piece.substr(colon + 1)));
    // The key is copied, not moved, because the error text still needs it.
    if (!result.emplace(key, std::move(value)).second) {
      SetError(error, util::Fmt("An item with the same key has already been added. Key: {0}", key));
      return std::nullopt;
    }
  }
  return result;
}
