/*
 * Maps a content path byte by byte, lower-casing ASCII letters only: "UI\Icons/A.png" becomes
 * "ui_icons_a.png.content".
 */
#include "assets/bundle_names.h"

namespace vesk {

std::string PathToBundleName(std::string_view path) {
  if (path.empty()) return {};
  std::string out;
  out.reserve(path.size() + 8);
  for (char c : path) {
    if (c == '\\' || c == '/') c = '_';
    else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    out += c;
  }
  return out + kBundleExtension;
}

}  // namespace vesk
