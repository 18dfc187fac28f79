#pragma once
// Helpers that make script errors say what the author got wrong.
#include <lua.hpp>

#include <string>

namespace lua {

// When a global that differs from `name` only in letter case exists, a hint
// naming it (" (the scripts define 'main'; names are case-sensitive)");
// otherwise empty.
std::string SimilarGlobalHint(lua_State* L, const std::string& name);

}  // namespace lua
