/*
 * Serves a debug client from two places that share Handle. Between frames, Poll passes it a null
 * state, so only requests that need no Lua stack succeed. Inside the line hook, OnLine may call
 * Stop, which loops over Handle with the stopped state until a request resumes the scripts or the
 * client is gone. Handle records what the client wants in mode_ and the breakpoint tables, and
 * UpdateHook turns these into an installed or removed hook. Variables are opened on demand through
 * containers_, whose entries last for one stop only.
 */
#include "app/debugger/lua_debugger.h"

#include <luajit.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/player.h"
#include "lua/state.h"
#include "lua/state_data.h"
#include "util/log_utils.h"

namespace debugger {
namespace {

using Json = nlohmann::json;
constexpr int kThread = 1;
LuaDebugger* g_hooked = nullptr;  // the hook has no user pointer; one debugger is attached at a time

// The chunk's file part: "@game/enemy.lua" -> "game/enemy.lua"; others stay as they are.
std::string ChunkFile(const char* source) {
  return source && source[0] == '@' ? std::string(source + 1) : std::string(source ? source : "?");
}

// Matches whole path parts only. For the tail "game/enemy.lua", "/home/dev/game/enemy.lua"
// matches, but "/home/dev/mygame/enemy.lua" does not, because the character before the tail is "y"
// and not a slash. An empty tail matches nothing.
bool EndsWithPath(const std::string& path, const std::string& tail) {
  if (tail.empty() || tail.size() > path.size()) return false;
  if (path.compare(path.size() - tail.size(), tail.size(), tail) != 0) return false;
  return path.size() == tail.size() || path[path.size() - tail.size() - 1] == '/';
}

std::string ValueText(lua_State* L, int idx) {
  switch (lua_type(L, idx)) {
    case LUA_TNIL: return "nil";
    case LUA_TBOOLEAN: return lua_toboolean(L, idx) ? "true" : "false";
    case LUA_TNUMBER: {
      // lua_tostring turns a number into a string in place, so it works on a copy; converting a
      // table key itself would confuse lua_next.
      lua_pushvalue(L, idx);
      std::string s = lua_tostring(L, -1);
      lua_pop(L, 1);
      return s;
    }
    case LUA_TSTRING: {
      size_t n = 0;
      const char* s = lua_tolstring(L, idx, &n);
      // The length comes from Lua, so embedded zero bytes are kept; text beyond 4096 bytes is cut
      // and marked with dots.
      std::string text(s, std::min<size_t>(n, 4096));
      return "\"" + text + (n > 4096 ? "...\"" : "\"");
    }
    default: {
      // tostring without the __tostring of objects that may fail.
      const void* p = lua_topointer(L, idx);
      char buf[64];
      std::snprintf(buf, sizeof buf, "%s: %p", luaL_typename(L, idx), p);
      return buf;
    }
  }
}

}  // namespace

LuaDebugger::~LuaDebugger() {
  if (life_ && life_->L) lua_sethook(life_->L, nullptr, 0, 0);
  if (g_hooked == this) g_hooked = nullptr;
  // The frame callback captures this, so it must be removed before the object goes. The address of
  // pollKey_ identifies it, as in Listen; the value of pollKey_ plays no part.
  if (engine::Player* p = engine::Player::Current()) p->lateFrame().Remove(&pollKey_);
}

bool LuaDebugger::Listen(int port, std::string& error) {
  if (!connection_.Listen(port, error)) return false;
  LogUtils::Log("debugger: listening on 127.0.0.1:{0}", connection_.port());
  if (engine::Player* p = engine::Player::Current())
    p->lateFrame().Register(&pollKey_, {}, false, 0, [this](float) { Poll(); });
  return true;
}

void LuaDebugger::Attach(lua::State& state) {
  life_ = state.life();
  g_hooked = this;
  // Compiled traces skip the hook; the debugged state runs interpreted.
  luaJIT_setmode(state.L(), 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_OFF);
  // Breakpoints may already be known from a client that connected before this state existed, so
  // the hook is worked out at once.
  UpdateHook();
}

// A line hook costs time on each executed line, so it is installed only while a client is
// connected and there is a breakpoint or a pending step or pause. Call this after changing any of
// these, or the change may not take effect.
void LuaDebugger::UpdateHook() {
  lua_State* L = life_ ? life_->L : nullptr;
  if (!L) return;
  const bool needed = connection_.connected() && (mode_ != Mode::Run || !breakpointLines_.empty());
  lua_sethook(L, needed ? &LuaDebugger::Hook : nullptr, needed ? LUA_MASKLINE : 0, 0);
}

void LuaDebugger::Hook(lua_State* L, lua_Debug* ar) {
  if (g_hooked && ar->event == LUA_HOOKLINE) g_hooked->OnLine(L, ar);
}

// lua_getstack fails at the first level past the outermost call, so the loop ends on the number of
// active calls: levels 0, 1 and 2 give 3.
int LuaDebugger::Depth(lua_State* L) const {
  lua_Debug ar;
  int depth = 0;
  while (lua_getstack(L, depth, &ar)) ++depth;
  return depth;
}

bool LuaDebugger::AtBreakpoint(lua_State* L, lua_Debug* ar) {
  // This cheap test on the line number alone rejects most lines before the source name is fetched
  // and paths are compared.
  if (!breakpointLines_.count(ar->currentline)) return false;
  lua_getinfo(L, "S", ar);
  const std::string chunk = ChunkFile(ar->source);
  for (const auto& [path, lines] : breakpoints_)
    if (lines.count(ar->currentline) && EndsWithPath(path, chunk)) {
      // Remembered so that SourcePath can report the client's own path for this chunk, even after
      // the breakpoint is removed.
      chunkPaths_[chunk] = path;
      return true;
    }
  return false;
}

void LuaDebugger::OnLine(lua_State* L, lua_Debug* ar) {
  if (stopped_) return;  // evaluating in a stopped frame
  switch (mode_) {
    // Both modes stop at the next line reached, whatever its depth; they differ only in the reason
    // reported.
    case Mode::StepIn:
    case Mode::Pause: return Stop(L, mode_ == Mode::Pause ? "pause" : "step");
    case Mode::StepOver:
      // With stepDepth_ 3, lines in a called function run at depth 4 and are passed over. The next
      // line at depth 3 stops, and so does one at depth 2 if the function returned first.
      if (Depth(L) <= stepDepth_) return Stop(L, "step");
      break;
    case Mode::StepOut:
      // Strictly less: from depth 3 the rest of the function runs on, and the first line at depth
      // 2 stops.
      if (Depth(L) < stepDepth_) return Stop(L, "step");
      break;
    case Mode::Run: break;
  }
  // Reached while running and also during an unfinished step, so a breakpoint inside a function
  // being stepped over still stops.
  if (AtBreakpoint(L, ar)) Stop(L, "breakpoint");
}

// Blocks inside the hook, which holds the scripts and the frame in place while the client looks
// around. It ends when Handle returns false or the connection is lost.
void LuaDebugger::Stop(lua_State* L, const char* reason) {
  stopped_ = true;
  // The step or pause that led here is used up; without this reset it would stay in force unless
  // the client chose another mode.
  mode_ = Mode::Run;
  const Json body{{"reason", reason}, {"threadId", kThread}, {"allThreadsStopped", true}};
  Event("stopped", &body);
  while (connection_.connected()) {
    auto message = connection_.Receive(200);
    // No message may mean only that the 200 ms passed, so the loop condition decides whether the
    // client is still there.
    if (!message) continue;
    if (!Handle(*message, L)) break;
  }
  if (!connection_.connected()) ClientGone();
  ReleaseContainers(L);
  stopped_ = false;
  // Measured here because the stack still stands at the stopped line, which is the reference for
  // the depth tests in OnLine.
  if (mode_ == Mode::StepOver || mode_ == Mode::StepOut) stepDepth_ = Depth(L);
  UpdateHook();
}

void LuaDebugger::Poll() {
  const bool had = connection_.connected();
  if (!connection_.Accept()) return;
  // Connected before and connected now means the same client, so the log line appears once per
  // attachment.
  if (!had) LogUtils::Log("debugger: a client attached");
  while (auto message = connection_.Receive(0)) Handle(*message, nullptr);
  // A disconnect request or a lost connection during the loop ends here, so the breakpoints are
  // cleared outside a stop too.
  if (!connection_.connected()) ClientGone();
}

void LuaDebugger::ClientGone() {
  breakpoints_.clear();
  breakpointLines_.clear();
  mode_ = Mode::Run;
  LogUtils::Log("debugger: the client left; the game runs on");
  UpdateHook();
}

void LuaDebugger::Respond(const void* requestPtr, bool success, const void* bodyPtr, const std::string& error) {
  // Both pointers must refer to Json objects; the casts have no check. Responses and events draw
  // from the same seq_ counter, and request_seq repeats the client's number so that it can pair
  // the answer with its question.
  const Json& request = *static_cast<const Json*>(requestPtr);
  Json r{{"seq", seq_++},
         {"type", "response"},
         {"request_seq", request.value("seq", 0)},
         {"command", request.value("command", "")},
         {"success", success}};
  if (bodyPtr) r["body"] = *static_cast<const Json*>(bodyPtr);
  if (!success) r["message"] = error;
  connection_.Send(r.dump());
}

void LuaDebugger::Event(const std::string& name, const void* bodyPtr) {
  Json e{{"seq", seq_++}, {"type", "event"}, {"event", name}};
  if (bodyPtr) e["body"] = *static_cast<const Json*>(bodyPtr);
  connection_.Send(e.dump());
}

// Prefers the path learned at a breakpoint hit, then any breakpoint file whose path ends with the
// chunk name, and falls back to the chunk name itself.
std::string LuaDebugger::SourcePath(const std::string& chunk) const {
  if (auto it = chunkPaths_.find(chunk); it != chunkPaths_.end()) return it->second;
  for (const auto& [path, lines] : breakpoints_)
    if (EndsWithPath(path, chunk)) return path;
  return chunk;
}

// Table entries hold registry references that keep the tables alive for the client; they must be
// released, or the tables would never be collected. Clearing the list also restarts the reference
// numbers at 1.
void LuaDebugger::ReleaseContainers(lua_State* L) {
  for (const Container& c : containers_)
    if (c.kind == Container::Table) luaL_unref(L, LUA_REGISTRYINDEX, c.tableRef);
  containers_.clear();
}

bool LuaDebugger::Handle(const std::string& text, lua_State* L) {
  Json request = Json::parse(text, nullptr, false);
  if (request.is_discarded() || !request.is_object()) {
    LogUtils::LogWarning("debugger: a message that is not JSON was ignored");
    // True keeps a stopped script stopped; a bad message must not resume it.
    return true;
  }
  const std::string command = request.value("command", "");
  const Json args = request.value("arguments", Json::object());
  auto ok = [&](Json body) { Respond(&request, true, &body); };
  auto fail = [&](const std::string& why) { Respond(&request, false, nullptr, why); };

  if (command == "initialize") {
    ok({{"supportsConfigurationDoneRequest", true}, {"supportsEvaluateForHovers", true}});
    Event("initialized", nullptr);
  } else if (command == "launch" || command == "attach" || command == "configurationDone" ||
             command == "setExceptionBreakpoints") {
    ok(Json::object());
  } else if (command == "setBreakpoints") {
    const std::string path = args.value("source", Json::object()).value("path", "");
    // Each request carries the full list for one file, so the old lines are replaced, not added
    // to.
    std::set<int>& lines = breakpoints_[path];
    lines.clear();
    Json verified = Json::array();
    for (const Json& b : args.value("breakpoints", Json::array())) {
      const int line = b.value("line", 0);
      lines.insert(line);
      verified.push_back({{"verified", true}, {"line", line}});
    }
    if (lines.empty()) breakpoints_.erase(path);
    // Rebuilt from all files because files can share a line number. If one file has 10 and 20 and
    // another has 20, removing the first file's lines must leave 20 in the set.
    breakpointLines_.clear();
    for (const auto& [p, ls] : breakpoints_) breakpointLines_.insert(ls.begin(), ls.end());
    ok({{"breakpoints", verified}});
    UpdateHook();
  } else if (command == "threads") {
    ok({{"threads", Json::array({{{"id", kThread}, {"name", "main"}}})}});
  } else if (command == "pause") {
    // Nothing stops yet; the hook installed below stops at the next line the scripts run.
    mode_ = Mode::Pause;
    ok(Json::object());
    UpdateHook();
  } else if (command == "disconnect") {
    ok(Json::object());
    connection_.Drop();
    // The branches above work with or without a stopped state; those below read the Lua stack, so
    // they must stay after this test.
    return false;
  } else if (!L) {
    fail("the scripts are running; '" + command + "' needs them stopped");
  } else if (command == "continue" || command == "next" || command == "stepIn" || command == "stepOut") {
    mode_ = command == "continue" ? Mode::Run
            : command == "next"   ? Mode::StepOver
            : command == "stepIn" ? Mode::StepIn
                                  : Mode::StepOut;
    ok(command == "continue" ? Json{{"allThreadsContinued", true}} : Json::object());
    // False makes Stop leave its loop; Stop then records the step depth and updates the hook for
    // the new mode.
    return false;
  } else if (command == "stackTrace") {
    Json frames = Json::array();
    lua_Debug ar;
    for (int level = 0; level < maxStackFrames && lua_getstack(L, level, &ar); ++level) {
      lua_getinfo(L, "Snl", &ar);
      const std::string chunk = ChunkFile(ar.source);
      std::string name = ar.name ? ar.name : (ar.what && std::string(ar.what) == "main" ? "main chunk" : "?");
      // The id is the stack level itself, which scopes and evaluate hand back to lua_getstack. A
      // function without line information reports -1, shown as 0.
      Json frame{{"id", level}, {"name", name}, {"line", std::max(ar.currentline, 0)}, {"column", 1}};
      if (ar.source && ar.source[0] == '@')
        frame["source"] = {{"name", std::filesystem::path(chunk).filename().string()}, {"path", SourcePath(chunk)}};
      frames.push_back(frame);
    }
    ok({{"stackFrames", frames}, {"totalFrames", frames.size()}});
  } else if (command == "scopes") {
    const int frame = args.value("frameId", 0);
    // Only the frame level is noted; the values are read when the client asks for them. A
    // reference is the position in containers_ plus one, since 0 tells the client there is nothing
    // to open. The first scopes request of a stop thus usually gets 1 and 2.
    containers_.push_back({Container::Locals, frame, LUA_NOREF});
    const int locals = static_cast<int>(containers_.size());
    containers_.push_back({Container::Upvalues, frame, LUA_NOREF});
    const int upvalues = static_cast<int>(containers_.size());
    ok({{"scopes", Json::array({{{"name", "Locals"}, {"variablesReference", locals}, {"expensive", false}},
                                {{"name", "Upvalues"}, {"variablesReference", upvalues}, {"expensive", false}}})}});
  } else if (command == "variables") {
    const int ref = args.value("variablesReference", 0);
    if (ref < 1 || ref > static_cast<int>(containers_.size())) return fail("no such variables reference"), true;
    // A copy, because add may append to containers_ and move its elements.
    const Container c = containers_[static_cast<size_t>(ref - 1)];
    Json vars = Json::array();
    auto add = [&](const std::string& name) {  // the value on top of the stack, popped
      int child = 0;
      if (lua_type(L, -1) == LUA_TTABLE) {
        // luaL_ref pops what it stores, so a second copy is pushed and the value stays on top for
        // ValueText.
        lua_pushvalue(L, -1);
        containers_.push_back({Container::Table, 0, luaL_ref(L, LUA_REGISTRYINDEX)});
        child = static_cast<int>(containers_.size());
      }
      vars.push_back({{"name", name}, {"value", ValueText(L, -1)}, {"type", luaL_typename(L, -1)},
                      {"variablesReference", child}});
      lua_pop(L, 1);
    };
    lua_Debug ar;
    if (c.kind == Container::Table) {
      lua_rawgeti(L, LUA_REGISTRYINDEX, c.tableRef);
      lua_pushnil(L);
      int count = 0;
      // The entry after the last one shown is fetched too, which tells a cut-off from a table that
      // just fits. With a limit of 500, a table of 500 ends with count 500, and one of 501 leaves
      // at 501 with its key and value still on the stack.
      while (lua_next(L, -2) && count++ < maxTableEntries) {
        // The stack holds key and value. A copy of the key gives the name and is popped, then add
        // pops the value, leaving the key that lua_next needs to go on.
        lua_pushvalue(L, -2);
        const std::string key = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "[" + ValueText(L, -1) + "]";
        lua_pop(L, 1);
        add(key);
      }
      if (count > maxTableEntries) lua_pop(L, 2);  // the key and value left by the cut-off
      lua_pop(L, 1);
    } else if (lua_getstack(L, c.frame, &ar)) {
      if (c.kind == Container::Locals) {
        for (int i = 1; const char* name = lua_getlocal(L, &ar, i); ++i) {
          if (name[0] == '(') {
            lua_pop(L, 1);  // temporaries
            continue;
          }
          add(name);
        }
      } else {
        lua_getinfo(L, "f", &ar);
        for (int i = 1; const char* name = lua_getupvalue(L, -1, i); ++i) add(name);
        lua_pop(L, 1);
      }
    }
    ok({{"variables", vars}});
  } else if (command == "evaluate") {
    const std::string expression = args.value("expression", "");
    const int frame = args.value("frameId", 0);
    // The expression sees the frame's locals, then its upvalues, then the globals.
    lua_Debug ar;
    if (!lua_getstack(L, frame, &ar)) return fail("no frame " + std::to_string(frame)), true;
    // Each exit after this point returns the stack to this height, so the stopped function's stack
    // is left as it was found.
    const int top = lua_gettop(L);
    lua_newtable(L);  // environment
    lua_newtable(L);  // its metatable
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    lua_setfield(L, -2, "__index");
    lua_setmetatable(L, -2);
    lua_getinfo(L, "f", &ar);
    // Upvalues are stored first so that locals of the same name overwrite them. Among locals the
    // higher index is stored later, so an inner "x" hides an outer one.
    for (int i = 1; const char* name = lua_getupvalue(L, -1, i); ++i) lua_setfield(L, -3, name);
    lua_pop(L, 1);
    for (int i = 1; const char* name = lua_getlocal(L, &ar, i); ++i) {
      if (name[0] == '(') lua_pop(L, 1);
      else lua_setfield(L, -2, name);
    }
    const std::string code = "return " + expression;
    if (luaL_loadbuffer(L, code.data(), code.size(), "=evaluate") != 0) {
      // The text is copied before lua_settop, since popping the Lua string may let it be
      // collected.
      std::string error = lua_tostring(L, -1);
      lua_settop(L, top);
      return fail(error), true;
    }
    lua_pushvalue(L, -2);
    // The environment is set on the compiled expression alone; the stopped function keeps its own.
    lua_setfenv(L, -2);
    if (lua_pcall(L, 0, 1, 0) != 0) {
      std::string error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "error";
      lua_settop(L, top);
      return fail(error), true;
    }
    int child = 0;
    if (lua_type(L, -1) == LUA_TTABLE) {
      lua_pushvalue(L, -1);
      // The registry reference keeps a table result alive after the stack is reset, so the client
      // can open it until the scripts resume.
      containers_.push_back({Container::Table, 0, luaL_ref(L, LUA_REGISTRYINDEX)});
      child = static_cast<int>(containers_.size());
    }
    Json body{{"result", ValueText(L, -1)}, {"type", luaL_typename(L, -1)}, {"variablesReference", child}};
    lua_settop(L, top);
    ok(body);
  } else {
    fail("'" + command + "' is not supported");
  }
  return true;
}

}  // namespace debugger
