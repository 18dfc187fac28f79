/*
 * Runs a Lua function as a coroutine driven by an engine routine. StartRoutine anchors a new Lua
 * thread in the registry, moves the function and its arguments onto it and gives Drive to the
 * owner. Drive then alternates between resuming the thread and awaiting the wait that ReadWait
 * decoded from the yielded values. Refs, shared with the rest of the state through Life, holds the
 * registry references, and life->L is tested before use because the state can close while a
 * routine is suspended.
 */
#include "lua/routines.h"

#include <cstring>
#include <memory>
#include <string>

#include "lua/class_info.h"
#include "lua/state_data.h"
#include "util/log_utils.h"

namespace lua {
namespace {

// Registry references owned by a running routine; released with its frame,
// or forgotten when the state closed first.
struct Refs {
  std::shared_ptr<Life> life;
  int thread = LUA_NOREF;
  int value = LUA_NOREF;  // what the current wait needs: a predicate or an operation
  ~Refs() {
    Drop(thread);
    Drop(value);
  }
  // Resetting ref makes a second call harmless, so Drive can drop the value between waits and the
  // destructor can drop it again.
  void Drop(int& ref) {
    if (life->L && ref != LUA_NOREF) luaL_unref(life->L, LUA_REGISTRYINDEX, ref);
    ref = LUA_NOREF;
  }
};

enum class WaitKind { NextFrame, Frames, Seconds, Until, Operation };

struct Wait {
  // Unrecognised yields keep this default: a bare yield or "until" without a function waits one
  // frame.
  WaitKind kind = WaitKind::NextFrame;
  double amount = 0;
};

// Reads what the coroutine yielded and keeps a needed value in refs.value.
Wait ReadWait(lua_State* co, Refs& refs) {
  Wait w;
  int n = lua_gettop(co);
  if (n >= 1 && lua_type(co, 1) == LUA_TSTRING) {
    const char* kind = lua_tostring(co, 1);
    if (std::strcmp(kind, "frames") == 0) {
      w.kind = WaitKind::Frames;
      // A missing count means 1 frame, but a value that is not numeric reads as 0.
      w.amount = n >= 2 ? lua_tonumber(co, 2) : 1;
    } else if (std::strcmp(kind, "seconds") == 0) {
      w.kind = WaitKind::Seconds;
      w.amount = n >= 2 ? lua_tonumber(co, 2) : 0;
    } else if (std::strcmp(kind, "until") == 0 && n >= 2 && lua_isfunction(co, 2)) {
      w.kind = WaitKind::Until;
      // luaL_ref pops what it stores, so a copy is pushed and the yielded values keep their
      // positions.
      lua_pushvalue(co, 2);
      refs.value = luaL_ref(co, LUA_REGISTRYINDEX);
    }
  } else if (Box* b = ToBox(co, 1); b && b->cls->asAsync) {
    w.kind = WaitKind::Operation;
    lua_pushvalue(co, 1);
    refs.value = luaL_ref(co, LUA_REGISTRYINDEX);
  }
  // The next resume passes no values, so what was yielded must not stay on the coroutine's stack.
  lua_settop(co, 0);
  return w;
}

// Calls the predicate of a WaitUntil; an error ends the wait (and is logged).
bool PredicateHolds(Refs& refs) {
  lua_State* L = refs.life->L;
  // Ending the wait lets Drive wake, see the closed state in its loop condition and finish.
  if (!L) return true;
  int top = lua_gettop(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, Data(L)->tracebackRef);
  lua_rawgeti(L, LUA_REGISTRYINDEX, refs.value);
  bool holds = true;
  if (lua_pcall(L, 0, 1, top + 1) != 0) {
    LogUtils::LogError("Lua error: {0}", std::string(lua_tostring(L, -1) ? lua_tostring(L, -1) : "?"));
  } else {
    holds = lua_toboolean(L, -1) != 0;
  }
  lua_settop(L, top);
  return holds;
}

// The operation may be an engine object destroyed meanwhile: resolve it each time.
bool OperationDone(Refs& refs) {
  lua_State* L = refs.life->L;
  if (!L) return true;
  lua_rawgeti(L, LUA_REGISTRYINDEX, refs.value);
  Box* b = ToBox(L, -1);
  void* p = b ? b->Resolve() : nullptr;
  bool done = !p || b->cls->asAsync(p)->isDone();
  lua_pop(L, 1);
  return done;
}

// The frame owns refs, which keeps co from being collected while this routine is suspended.
engine::Routine Drive(std::shared_ptr<Refs> refs, lua_State* co, int nargs) {
  while (refs->life->L) {
    int status = lua_resume(co, nargs);
    // The arguments belong to the first resume; later ones make yield return nothing.
    nargs = 0;
    if (status == 0) co_return;
    if (status != LUA_YIELD) {
      lua_State* L = refs->life->L;
      // A failed coroutine's stack is not unwound, so its traceback can still be read from co.
      luaL_traceback(L, co, lua_tostring(co, -1), 0);
      LogUtils::LogError("Lua error: {0}", std::string(lua_tostring(L, -1)));
      lua_pop(L, 1);
      co_return;
    }
    // ReadWait overwrites refs.value, so the previous wait's registry slot must be released first.
    refs->Drop(refs->value);
    Wait w = ReadWait(co, *refs);
    switch (w.kind) {
      case WaitKind::NextFrame: co_await engine::NextFrame{}; break;
      case WaitKind::Frames: co_await engine::WaitFrames{static_cast<int>(w.amount)}; break;
      case WaitKind::Seconds: co_await engine::WaitSeconds{static_cast<float>(w.amount)}; break;
      // The raw pointer stays valid because this suspended frame holds refs during the wait.
      case WaitKind::Until: co_await engine::WaitUntil{[r = refs.get()] { return PredicateHolds(*r); }}; break;
      case WaitKind::Operation: co_await engine::WaitUntil{[r = refs.get()] { return OperationDone(*r); }}; break;
    }
  }
}

// ---- the routine object returned to Lua ----

const char* const kRoutineMeta = "lua.Routine";

engine::RoutineHandle* CheckRoutine(lua_State* L, int idx) {
  return static_cast<engine::RoutineHandle*>(luaL_checkudata(L, idx, kRoutineMeta));
}

int RoutineStop(lua_State* L) {
  CheckRoutine(L, 1)->Stop();
  return 0;
}

int RoutineIsDone(lua_State* L) {
  lua_pushboolean(L, CheckRoutine(L, 1)->done());
  return 1;
}

int RoutineGc(lua_State* L) {
  // Lua frees the userdata's memory without running C++ destructors, so the handle built by
  // placement new is destroyed here.
  CheckRoutine(L, 1)->~RoutineHandle();
  return 0;
}

void PushRoutineObject(lua_State* L, engine::RoutineHandle handle) {
  new (lua_newuserdata(L, sizeof(engine::RoutineHandle))) engine::RoutineHandle(std::move(handle));
  // True on first use only; either way the metatable is left on the stack for lua_setmetatable.
  if (luaL_newmetatable(L, kRoutineMeta)) {
    lua_pushcfunction(L, &RoutineGc);
    lua_setfield(L, -2, "__gc");
    lua_newtable(L);
    lua_pushcfunction(L, &RoutineStop);
    lua_setfield(L, -2, "Stop");
    lua_pushcfunction(L, &RoutineIsDone);
    lua_setfield(L, -2, "IsDone");
    lua_setfield(L, -2, "__index");
  }
  lua_setmetatable(L, -2);
}

int CoreStart(lua_State* L) {
  engine::Behaviour* owner = Data(L)->routineOwner.Get();
  if (!owner) return luaL_error(L, "routine.start: no routine owner is set");
  return StartRoutineFromLua(L, owner);
}

int CoreStop(lua_State* L) {
  if (!lua_isnoneornil(L, 1)) CheckRoutine(L, 1)->Stop();
  return 0;
}

}  // namespace

engine::RoutineHandle StartRoutine(lua_State* L, int idx, int nargs, engine::Behaviour& owner) {
  // The pushes below would shift a relative index: with 5 values, -3 becomes 3.
  if (idx < 0) idx = lua_gettop(L) + idx + 1;
  auto refs = std::make_shared<Refs>();
  refs->life = Data(L)->life;
  lua_State* co = lua_newthread(L);
  refs->thread = luaL_ref(L, LUA_REGISTRYINDEX);
  // Copies the function and its arguments, so the caller's own stack ends up unchanged.
  for (int i = 0; i <= nargs; ++i) lua_pushvalue(L, idx + i);
  lua_xmove(L, co, nargs + 1);
  return owner.StartRoutine(Drive(std::move(refs), co, nargs));
}

int StartRoutineFromLua(lua_State* L, engine::Behaviour* owner) {
  if (lua_type(L, 1) != LUA_TFUNCTION) {
    luaL_where(L, 1);
    lua_pushfstring(L, "routine.start: argument 1 expected function, got %s", luaL_typename(L, 1));
    lua_concat(L, 2);
    return lua_error(L);
  }
  if (!owner) return luaL_error(L, "routine.start: the routine owner is gone");
  // Everything after the function is an argument: start(fn, a, b) has 3 values and passes 2.
  engine::RoutineHandle h = StartRoutine(L, 1, lua_gettop(L) - 1, *owner);
  PushRoutineObject(L, std::move(h));
  return 1;
}

int OpenRoutineCore(lua_State* L) {
  lua_newtable(L);
  lua_pushcfunction(L, &CoreStart);
  lua_setfield(L, -2, "start");
  lua_pushcfunction(L, &CoreStop);
  lua_setfield(L, -2, "stop");
  return 1;
}

}  // namespace lua
