/*
 * Runs the four registration groups in order on one Lua state.
 */
#include "net/net_lua.h"

#include "net/net_lua_parts.h"

void RegisterNetClasses(lua::State& state) {
  netlua::RegisterWireClasses(state);
  netlua::RegisterClientClasses(state);
  netlua::RegisterHelperClasses(state);
  netlua::RegisterLoginClasses(state);
}
