#pragma once
// The binding's own Lua modules, available to require in every State:
//   "routine"   waits and starting routines (see docs/lua-binding.md)
//   "profiler"  per-function call counts and times
#include <lua.hpp>

namespace lua {

void PreloadBuiltinModules(lua_State* L);
int OpenProfiler(lua_State* L);

}  // namespace lua
