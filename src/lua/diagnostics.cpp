/*
 * Builds an error-message hint by scanning the globals for a key that differs from the wanted name
 * only in letter case.
 */
#include "lua/diagnostics.h"

#include <algorithm>
#include <cctype>

namespace lua {

namespace {
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}
}  // namespace

std::string SimilarGlobalHint(lua_State* L, const std::string& name) {
  const std::string wanted = Lower(name);
  std::string found;
  lua_pushnil(L);
  while (lua_next(L, LUA_GLOBALSINDEX) != 0) {
    // Checked first because lua_tostring would convert a number key in place and confuse the next
    // lua_next.
    if (lua_type(L, -2) == LUA_TSTRING) {
      std::string key = lua_tostring(L, -2);
      if (key != name && Lower(key) == wanted) found = key;
    }
    lua_pop(L, 1);
  }
  if (found.empty()) return {};
  return " (the scripts define '" + found + "'; names are case-sensitive)";
}

}  // namespace lua
