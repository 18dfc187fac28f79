#pragma once
// How a content path names its bundle: every "\" and "/" becomes "_", the
// whole is lower-cased and ".content" follows. Empty for an empty path.
#include <string>
#include <string_view>

namespace vesk {

inline constexpr const char* kBundleExtension = ".content";
std::string PathToBundleName(std::string_view path);

}  // namespace vesk
