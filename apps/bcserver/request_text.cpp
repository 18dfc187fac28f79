/*
 * Turns a request as it came off the wire into parameters that can be looked up by name, and
 * checks its signature. Parse unescapes the text, cuts it at the last "&sign=" and splits the
 * front part into pairs; SignatureMatches hashes that same front part with the key appended. Parse
 * does not judge the signature, so a caller has to ask for that check before acting on the
 * parameters.
 */
#include "bcserver/request_text.h"

#include <charconv>

#include "net/net_writer.h"
#include "util/string_helper.h"

namespace bcserver {
namespace {
int HexValue(char c) { return StringHelper::HexValue(c); }
}  // namespace

std::string UrlUnescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      // "%41" gives 4 * 16 + 1 = 65, the letter A. A '%' without two hex digits after it is kept
      // as it stands.
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

std::optional<RequestText> RequestText::Parse(std::string_view wire) {
  if (wire.rfind("?d=", 0) == 0) wire.remove_prefix(3);
  else if (wire.rfind("d=", 0) == 0) wire.remove_prefix(2);
  std::string text = UrlUnescape(wire);
  size_t at = text.rfind("&sign=");
  if (at == std::string::npos) return std::nullopt;
  RequestText out;
  out.signedPart = text.substr(0, at);
  out.sign = text.substr(at + 6);
  std::string_view rest = out.signedPart;
  while (!rest.empty()) {
    size_t amp = rest.find('&');
    std::string_view pair = rest.substr(0, amp);
    rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
    if (pair.empty()) continue;
    size_t eq = pair.find('=');
    std::string key(pair.substr(0, eq));
    // This is the second unescape of a value, so one that holds an '&' must arrive escaped twice:
    // "a%2526b" is "a%26b" when the pairs are split and "a&b" here. A pair without '=' becomes a
    // key with an empty value, and a repeated key keeps its last value.
    out.params[key] = eq == std::string_view::npos ? "" : UrlUnescape(pair.substr(eq + 1));
  }
  return out;
}

bool RequestText::SignatureMatches(const std::string& key) const {
  std::string expected = NetWriter::GetMd5String(signedPart + key);
  if (expected.size() != sign.size()) return false;
  unsigned diff = 0;  // compares every digit, so the time says nothing about where they differ
  for (size_t i = 0; i < sign.size(); ++i) diff |= static_cast<unsigned char>(expected[i] ^ sign[i]);
  return diff == 0;
}

std::optional<std::string> RequestText::Get(const std::string& name) const {
  auto it = params.find(name);
  if (it == params.end()) return std::nullopt;
  return it->second;
}

int32_t RequestText::GetInt(const std::string& name, int32_t fallback) const {
  auto it = params.find(name);
  if (it == params.end()) return fallback;
  int32_t v = fallback;
  // Reading stops at the first character that is no digit, so "12ab" gives 12; text without a
  // leading number, or a number too big for 32 bits, gives the fallback.
  auto r = std::from_chars(it->second.data(), it->second.data() + it->second.size(), v);
  return r.ec == std::errc() ? v : fallback;
}

}  // namespace bcserver
