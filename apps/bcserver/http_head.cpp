/*
 * Reads the few facts the server needs from an HTTP request head without copying the text.
 * ParseHttpHead takes the method and default keep-alive from the request line, then lets header
 * lines set the length and override keep-alive.
 */
#include "bcserver/http_head.h"

#include <strings.h>

#include <charconv>
#include <cstring>
#include <limits>
#include <string>

namespace bcserver {
namespace {

// The lengths are compared first because a string_view has no terminating zero to stop
// strncasecmp.
bool SameName(std::string_view a, const char* b) {
  return a.size() == std::strlen(b) && strncasecmp(a.data(), b, a.size()) == 0;
}

std::string_view Trimmed(std::string_view v) {
  while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
  while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
  return v;
}

}  // namespace

HttpHead ParseHttpHead(std::string_view head) {
  HttpHead out;
  size_t lineEnd = head.find("\r\n");
  std::string_view requestLine = head.substr(0, lineEnd);
  out.isPut = requestLine.rfind("PUT ", 0) == 0 || requestLine.rfind("POST ", 0) == 0;
  // HTTP/1.0 closes by default, other versions stay open; a Connection header decides over both.
  out.keepAlive = requestLine.find("HTTP/1.0") == std::string_view::npos;
  while (lineEnd != std::string_view::npos) {
    size_t next = head.find("\r\n", lineEnd + 2);
    // The last header line has no line break behind it, so next is npos and the line runs to the
    // end.
    std::string_view line = head.substr(lineEnd + 2, next == std::string_view::npos ? next : next - lineEnd - 2);
    lineEnd = next;
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view name = line.substr(0, colon), value = Trimmed(line.substr(colon + 1));
    if (SameName(name, "Content-Length")) {
      size_t n = 0;
      // The whole value must be digits: "12" gives 12, while "12a", "-1" and an empty value give
      // the maximum.
      auto r = std::from_chars(value.data(), value.data() + value.size(), n);
      out.contentLength = r.ec == std::errc() && r.ptr == value.data() + value.size() && !value.empty()
                              ? n
                              : std::numeric_limits<size_t>::max();
    } else if (SameName(name, "Connection")) {
      out.keepAlive = !SameName(value, "close");
    }
  }
  return out;
}

// Reads exactly four bytes, so the caller must have that many; longer method names are matched by
// their start.
bool LooksLikeHttp(const uint8_t* p) {
  static const char* kMethods[] = {"PUT ", "POST", "GET ", "HEAD"};
  for (const char* m : kMethods)
    if (std::memcmp(p, m, 4) == 0) return true;
  return false;
}

}  // namespace bcserver
