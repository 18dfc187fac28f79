// One console line at a time in a Lua state.
#include <gtest/gtest.h>

#include "diagnostics/lua_console.h"

namespace {

TEST(LuaConsole, EvaluatesLinesAndReportsErrorsWithoutChangingTheStack) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  struct Case {
    const char* line;
    bool ok;
    const char* text;  // exact, or a part for errors
  } cases[] = {
      {"return 1 + 1", true, "2"},
      {"1 + 1", true, "2"},                     // "return" is implied for expressions
      {"x = 5", true, "ok"},                    // a statement
      {"x * 2, 'a', nil", true, "10\ta\tnil"},  // several values
      {"error('boom')", false, "boom"},
      {"return (", false, "expected"},
      {"setmetatable({}, {__tostring = function() error('no') end})", true, "<table>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const int top = lua_gettop(L);
    diagnostics::ConsoleResult r = diagnostics::EvaluateLine(L, c.line);
    EXPECT_EQ(r.ok, c.ok);
    if (c.ok) {
      EXPECT_EQ(r.text, c.text);
    } else {
      EXPECT_NE(r.text.find(c.text), std::string::npos) << r.text;
    }
    EXPECT_EQ(lua_gettop(L), top);
  }
  diagnostics::ConsoleLimits small{8, 4};
  EXPECT_FALSE(diagnostics::EvaluateLine(L, "return 123456789", small).ok);
  EXPECT_EQ(diagnostics::EvaluateLine(L, "('x'):rep(9)", {16, 4}).text, "xxxx ...");
  EXPECT_FALSE(diagnostics::EvaluateLine(nullptr, "1").ok);
  lua_close(L);
}

}  // namespace
