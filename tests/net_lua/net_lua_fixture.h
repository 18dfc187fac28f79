#pragma once
// A player and a Lua state with the network classes registered.
#include "lua/lua_fixture.h"
#include "net/net_lua.h"

namespace netluatest {

class NetLuaTest : public luatest::LuaTest {
 protected:
  NetLuaTest() { RegisterNetClasses(state_); }
};

}  // namespace netluatest
