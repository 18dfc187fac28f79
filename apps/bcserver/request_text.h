#pragma once
// The request text as the server receives it: "?d=" (socket) or "d=" (HTTP)
// and the URL-escaped signed text "key=value&...&sign=<md5>".
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace bcserver {

std::string UrlUnescape(std::string_view text);

struct RequestText {
  std::string signedPart;  // the parameter text the signature covers
  std::string sign;
  std::map<std::string, std::string> params;  // values unescaped

  // Empty when the text has no "&sign=".
  static std::optional<RequestText> Parse(std::string_view wire);
  // MD5 of the signed part followed by the key, compared with the sign.
  bool SignatureMatches(const std::string& key) const;
  std::optional<std::string> Get(const std::string& name) const;
  int32_t GetInt(const std::string& name, int32_t fallback = 0) const;
};

}  // namespace bcserver
