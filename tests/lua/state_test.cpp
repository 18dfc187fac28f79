// Protected calls of the state: errors become results and log lines.
#include <gtest/gtest.h>

#include "lua_fixture.h"

namespace luatest {
namespace {

TEST_F(LuaTest, ErrorsAreResultsWithFileLineAndTraceback) {
  lua::Result r = state_.DoString("local function inner() error('bad thing') end\ninner()", "@scripts/demo.lua");
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("scripts/demo.lua:1: bad thing"), std::string::npos) << r.error;
  EXPECT_NE(r.error.find("stack traceback"), std::string::npos) << r.error;
  EXPECT_NE(r.error.find("scripts/demo.lua:2"), std::string::npos) << r.error;
  EXPECT_NE(log_.joined().find("bad thing"), std::string::npos);
  // This text fails while it is being compiled, so nothing of it runs, yet the error arrives
  // through the same result.
  r = state_.DoString("local = 1", "=syntax");
  EXPECT_NE(r.error.find("syntax:1:"), std::string::npos) << r.error;
  EXPECT_EQ(lua_gettop(state_.L()), 0);  // nothing left behind
}

TEST_F(LuaTest, CallGlobalCallsWhenDefinedAndIsSilentOtherwise) {
  // A missing global counts as success, which lets a host call optional hooks without asking
  // first.
  EXPECT_TRUE(state_.CallGlobal("Missing", 1, std::string("x")).ok);
  EXPECT_FALSE(state_.HasGlobalFunction("Missing"));
  Run("function Main(a, b, c) got = a .. b .. tostring(c) end");
  EXPECT_TRUE(state_.CallGlobal("Main", 1, std::string("x"), true).ok);
  // The arguments arrive in order with their types: 1 .. "x" .. tostring(true) gives 1xtrue.
  EXPECT_EQ(Eval("got"), "1xtrue");
  Run("function Broken() error('no') end");
  lua::Result r = state_.CallGlobal("Broken");
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("test:1: no"), std::string::npos);
  EXPECT_EQ(lua_gettop(state_.L()), 0);
}

TEST_F(LuaTest, RequiredModulesAreHeldAndTheirFunctionsCalled) {
  // How the host attaches the profiler: require it, call start/stop with the table.
  std::optional<lua::Ref> profiler = state_.Require("profiler");
  ASSERT_TRUE(profiler && profiler->valid());
  EXPECT_TRUE(profiler->CallMethod("start").ok);
  Run("local function f() end for i = 1, 3 do f() end");
  EXPECT_TRUE(profiler->CallMethod("stop").ok);
  // Unlike CallGlobal, calling a method the table doesn't have is a failure.
  EXPECT_FALSE(profiler->CallMethod("nope").ok);
  lua::Result error;
  EXPECT_FALSE(state_.Require("no.such.module", &error));
  EXPECT_NE(error.error.find("module 'no.such.module' not found"), std::string::npos) << error.error;
  // The state is closed while profiler still holds its reference, so the Ref is destroyed at the
  // end of the test, after its state has gone.
  state_.Close();
  EXPECT_FALSE(profiler->valid());  // and releasing it later is safe
}

}  // namespace
}  // namespace luatest
