/*
 * Opens the script debugger's port and hooks its attachment into the script host's creation of Lua
 * states.
 */
#include "debug_option.h"

#include <cstdio>
#include <memory>

#include "app/debugger/lua_debugger.h"
#include "app/lua_mgr.h"

bool InstallDebugger(int port) {
  if (port < 0) return true;
  // Lives to the end of the process, like the script host it serves.
  static std::unique_ptr<debugger::LuaDebugger> debugger;
  debugger = std::make_unique<debugger::LuaDebugger>();
  std::string error;
  if (!debugger->Listen(port, error)) {
    std::fprintf(stderr, "bramblecrest: --debug-port: %s\n", error.c_str());
    return false;
  }
  std::printf("debugger: listening on 127.0.0.1:%d\n", debugger->port());
  std::fflush(stdout);
  // The earlier hook is kept by copy and called first, so the surface is registered before the
  // debugger attaches; looking it up inside the lambda would find the lambda itself.
  auto registerSurface = LuaMgr::Ports().registerSurface;
  LuaMgr::Ports().registerSurface = [registerSurface](lua::State& state) {
    if (registerSurface) registerSurface(state);
    debugger->Attach(state);
  };
  return true;
}
