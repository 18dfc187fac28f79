#pragma once
// The parts of an HTTP request head the development server acts on, and the
// sniff that tells an HTTP connection from a framed one by its first bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace bcserver {

struct HttpHead {
  bool isPut = false;  // PUT or POST: the only methods that carry a request
  size_t contentLength = 0;  // an unreadable or negative length reads as larger than any bound
  bool keepAlive = true;
};

// `head` is the text before the blank line: the request line, then header lines.
HttpHead ParseHttpHead(std::string_view head);
// Whether the first four bytes of a connection start an HTTP request line.
bool LooksLikeHttp(const uint8_t* first4);

}  // namespace bcserver
