#pragma once
// A script debugger speaking the Debug Adapter Protocol, so a common editor
// can attach (see docs/debugger.md): breakpoints by file and line, step in,
// over and out, the call stack, locals and upvalues, tables opened level by
// level, and evaluation of expressions in a stopped frame.
//
// It works through the Lua debug hook on the main thread. While the scripts
// run it polls its connection once per frame; at a breakpoint it stops the
// frame and serves the client until told to go on. A client that goes away
// (even mid-step) takes its breakpoints with it and the game runs on; the
// next client may attach at any time.
#include <lua.hpp>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/debugger/dap_connection.h"

namespace lua {
class State;
struct Life;
}  // namespace lua

namespace debugger {

class LuaDebugger {
 public:
  // Entries shown when a table is opened, and the depth of stacks listed.
  static inline int maxTableEntries = 500;
  static inline int maxStackFrames = 64;

  LuaDebugger() = default;
  ~LuaDebugger();

  bool Listen(int port, std::string& error);
  int port() const { return connection_.port(); }
  // Starts debugging this state (a new state replaces the last one).
  void Attach(lua::State& state);
  // Serves the client between frames: connects, reads requests.
  void Poll();

 private:
  enum class Mode { Run, StepIn, StepOver, StepOut, Pause };
  struct Container {
    enum Kind { Locals, Upvalues, Table } kind;
    int frame;
    int tableRef;
  };

  static void Hook(lua_State* L, lua_Debug* ar);
  void OnLine(lua_State* L, lua_Debug* ar);
  void UpdateHook();
  bool AtBreakpoint(lua_State* L, lua_Debug* ar);
  int Depth(lua_State* L) const;
  void Stop(lua_State* L, const char* reason);
  // Handles one request; false when it resumes the scripts.
  bool Handle(const std::string& message, lua_State* stopped);
  // JSON values pass as `const void*` so the header stays free of the JSON library.
  void Respond(const void* request, bool success, const void* body, const std::string& error = {});
  void Event(const std::string& name, const void* body);
  void ClientGone();
  void ReleaseContainers(lua_State* L);
  std::string SourcePath(const std::string& chunk) const;

  DapConnection connection_;
  std::shared_ptr<lua::Life> life_;
  std::vector<std::string> roots_;               // folders chunk names are relative to
  std::map<std::string, std::set<int>> breakpoints_;  // client path -> lines
  std::map<std::string, std::string> chunkPaths_;     // chunk name -> client path, learned
  std::set<int> breakpointLines_;
  Mode mode_ = Mode::Run;
  int stepDepth_ = 0;
  bool stopped_ = false;
  int seq_ = 1;
  std::vector<Container> containers_;
  int pollKey_ = 0;
};

}  // namespace debugger
