#pragma once
// Routines started from Lua: a Lua function run as a coroutine that the
// engine resumes like any routine of its owning behaviour.
//
// Inside it scripts wait by yielding (the "routine" module wraps these):
//   coroutine.yield()                      next frame
//   coroutine.yield("frames", n)           n frames
//   coroutine.yield("seconds", s)          s scaled seconds
//   coroutine.yield("until", fn)           until fn() returns true
//   coroutine.yield(op)                    until the bound AsyncOperation op is done
// An error ends the routine and is logged with its traceback.
#include <lua.hpp>

#include "engine/component.h"
#include "engine/routine.h"

namespace lua {

// Starts the function at `idx` (with the `nargs` values above it as
// arguments) as a routine of `owner`. Its first step runs before this returns.
engine::RoutineHandle StartRoutine(lua_State* L, int idx, int nargs, engine::Behaviour& owner);

// lua_CFunction body for functions like StartCorotuneGlobal(fn, ...): starts
// fn on `owner` and pushes a routine object (with Stop() and IsDone()).
int StartRoutineFromLua(lua_State* L, engine::Behaviour* owner);

// The C half of the "routine" module ("routine.core"): start and stop on the
// state's routine owner (State::SetRoutineOwner).
int OpenRoutineCore(lua_State* L);

}  // namespace lua
