#pragma once
// Names of content files come from the network (version lists and packed
// files are served over plain HTTP), and each becomes a path under the update
// folder. Only plain relative names made of ordinary folder and file names are
// accepted, so that no list can reach a file outside the update folder.
#include <string>
#include <string_view>

namespace vesk {

// Empty when `name` is a safe relative content name, else why it is not.
std::string UnsafeContentName(std::string_view name);

}  // namespace vesk
