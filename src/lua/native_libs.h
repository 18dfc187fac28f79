#pragma once
// The native Lua libraries the scripts use, opened the way the script host
// does at start-up:
//   1. the openers of "pb", "lpeg", "bit" and "socket.core", one after the other;
//   2. "cjson" and "cjson.safe" stored in the registry table _LOADED;
//   3. preloads for "socket.core" and "mime.core".
#include <lua.hpp>

extern "C" {
int luaopen_lpeg(lua_State* L);
int luaopen_cjson(lua_State* L);
int luaopen_cjson_safe(lua_State* L);
int luaopen_socket_core(lua_State* L);
int luaopen_mime_core(lua_State* L);
}

namespace lua {

// Our "pb" module over libprotobuf (see pb.cpp).
int OpenPb(lua_State* L);

void OpenNativeLibs(lua_State* L);

}  // namespace lua
