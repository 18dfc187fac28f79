/*
 * Trims each line's ending, then restarts the head, stores one value under the name's exact
 * spelling, or ignores the line.
 */
#include "engine/response_header.h"

namespace engine {

void AddResponseHeaderLine(ResponseHead& head, std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  if (line.rfind("HTTP/", 0) == 0) {
    head.statusLine = std::string(line);
    head.headers.clear();
    return;
  }
  size_t colon = line.find(':');
  if (colon == std::string_view::npos) return;
  size_t v = colon + 1;
  while (v < line.size() && (line[v] == ' ' || line[v] == '\t')) ++v;
  // A repeated name overwrites its earlier value.
  head.headers[std::string(line.substr(0, colon))] = std::string(line.substr(v));
}

}  // namespace engine
