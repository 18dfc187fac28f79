#pragma once
// One line of an HTTP answer's head, as the transport hands it over: a status
// line ("HTTP/1.1 200 OK") that begins a new answer, or "Name: value".
#include <map>
#include <string>
#include <string_view>

namespace engine {

struct ResponseHead {
  std::string statusLine;
  std::map<std::string, std::string> headers;
};

// Folds the line into `head`: a status line starts it afresh (after a
// redirect or a 100 Continue); other lines without a colon are ignored.
void AddResponseHeaderLine(ResponseHead& head, std::string_view line);

}  // namespace engine
