#pragma once
// The scripts' print writes into the log (stderr and the log file), in order
// with every other line, instead of to a separately buffered stdout.
#include <lua.hpp>

namespace lua {

// Replaces the global print of `L`: its arguments through tostring, joined
// by tabs, as one line of the game's own log at information level.
void InstallPrint(lua_State* L);

}  // namespace lua
