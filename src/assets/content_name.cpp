/*
 * Checks a name as a whole, then folder by folder, and returns the first objection found.
 */
#include "assets/content_name.h"

namespace vesk {

std::string UnsafeContentName(std::string_view name) {
  if (name.empty()) return "an empty name";
  if (name.find('\0') != std::string_view::npos) return "a NUL byte";
  if (name.find('\\') != std::string_view::npos) return "a backslash";
  if (name.front() == '/') return "an absolute path";
  for (char c : name)
    if (static_cast<unsigned char>(c) < 0x20) return "a control character";
  size_t start = 0;
  // The `<=` lets a trailing slash be seen: for "a/" the last part starts at 2, the name's size,
  // and is refused as empty.
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    std::string_view part = name.substr(start, end - start);
    if (part.empty()) return "an empty folder name";
    if (part == "." || part == "..") return "a \"" + std::string(part) + "\" folder";
    start = end + 1;
  }
  return {};
}

}  // namespace vesk
