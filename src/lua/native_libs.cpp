/*
 * Opens the native Lua libraries in a fixed order and leaves the Lua stack as it found it.
 */
#include "lua/native_libs.h"

namespace lua {
namespace {

// Calls an opener as Lua would (module name as argument), leaving its result.
void CallOpener(lua_State* L, lua_CFunction opener, const char* name) {
  lua_pushcfunction(L, opener);
  lua_pushstring(L, name);
  lua_call(L, 1, 1);
}

}  // namespace

void OpenNativeLibs(lua_State* L) {
  const struct {
    const char* name;
    lua_CFunction opener;
  } openers[] = {{"pb", &OpenPb}, {"lpeg", &luaopen_lpeg}, {"bit", &luaopen_bit}, {"socket.core", &luaopen_socket_core}};
  for (const auto& o : openers) {
    CallOpener(L, o.opener, o.name);
    lua_pop(L, 1);
  }

  // This registry table is the one behind package.loaded, so `require` returns a module stored
  // here at once, without a search.
  lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
  CallOpener(L, &luaopen_cjson, "cjson");
  lua_setfield(L, -2, "cjson");
  CallOpener(L, &luaopen_cjson_safe, "cjson.safe");
  lua_setfield(L, -2, "cjson.safe");
  lua_pop(L, 1);

  // A preload only stores the opener; `require` runs it when the name is first asked for and not
  // yet loaded.
  lua_getglobal(L, "package");
  lua_getfield(L, -1, "preload");
  lua_pushcfunction(L, &luaopen_socket_core);
  lua_setfield(L, -2, "socket.core");
  lua_pushcfunction(L, &luaopen_mime_core);
  lua_setfield(L, -2, "mime.core");
  lua_pop(L, 2);
}

}  // namespace lua
