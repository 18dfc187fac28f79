/*
 * Joins the arguments, each passed through the global tostring, into one tab-separated line for
 * the log.
 */
#include "lua/script_print.h"

#include <string>

#include "util/log_utils.h"

namespace lua {
namespace {

int Print(lua_State* L) {
  const int n = lua_gettop(L);
  std::string line;
  // Looked up on each call, so a script's replacement of tostring takes effect; it stays below the
  // loop's temporaries.
  lua_getglobal(L, "tostring");
  for (int i = 1; i <= n; ++i) {
    lua_pushvalue(L, -1);
    lua_pushvalue(L, i);
    lua_call(L, 1, 1);
    size_t len = 0;
    const char* s = lua_tolstring(L, -1, &len);
    if (!s) return luaL_error(L, "'tostring' must return a string to 'print'");
    if (i > 1) line += '\t';
    line.append(s, len);
    lua_pop(L, 1);
  }
  LogUtils::WriteFromScript(engine::LogLevel::Info, line);
  return 0;
}

}  // namespace

void InstallPrint(lua_State* L) {
  lua_pushcfunction(L, &Print);
  lua_setglobal(L, "print");
}

}  // namespace lua
