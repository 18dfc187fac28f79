/*
 * Compiles and runs one line in a live Lua state and turns the results into text. EvaluateLine
 * notes the stack height before loading anything and restores it before each later return, so the
 * caller's stack stays balanced. Describe converts each value and pops what it pushed.
 */
#include "diagnostics/lua_console.h"

namespace diagnostics {
namespace {

// tostring(v) of the value at idx, protected against a failing __tostring.
std::string Describe(lua_State* L, int idx) {
  lua_getglobal(L, "tostring");
  // idx must be counted from the bottom of the stack; a negative one would shift with the push
  // above.
  lua_pushvalue(L, idx);
  std::string s;
  if (lua_pcall(L, 1, 1, 0) == 0 && lua_isstring(L, -1)) s = lua_tostring(L, -1);
  else s = std::string("<") + luaL_typename(L, idx) + ">";
  lua_pop(L, 1);
  return s;
}

}  // namespace

ConsoleResult EvaluateLine(lua_State* L, const std::string& line, const ConsoleLimits& limits) {
  if (!L) return {false, "no Lua state is running"};
  if (line.size() > limits.maxLine)
    return {false, "the line is longer than " + std::to_string(limits.maxLine) + " bytes"};
  const int top = lua_gettop(L);
  // "1, 2" compiles as "return 1, 2" and prints both values; "x = 1" does not compile with
  // "return" in front, so it is loaded again as it stands and prints "ok".
  const std::string expression = "return " + line;
  if (luaL_loadbuffer(L, expression.data(), expression.size(), "=console") != 0) {
    lua_pop(L, 1);
    if (luaL_loadbuffer(L, line.data(), line.size(), "=console") != 0) {
      ConsoleResult r{false, lua_tostring(L, -1)};
      lua_settop(L, top);
      return r;
    }
  }
  if (lua_pcall(L, 0, LUA_MULTRET, 0) != 0) {
    ConsoleResult r{false, lua_isstring(L, -1) ? lua_tostring(L, -1) : "error (not a text)"};
    lua_settop(L, top);
    return r;
  }
  ConsoleResult r{true, {}};
  for (int i = top + 1; i <= lua_gettop(L); ++i) {
    if (i > top + 1) r.text += '\t';
    r.text += Describe(L, i);
  }
  if (lua_gettop(L) == top) r.text = "ok";
  if (r.text.size() > limits.maxOutput) r.text = r.text.substr(0, limits.maxOutput) + " ...";
  lua_settop(L, top);
  return r;
}

}  // namespace diagnostics
