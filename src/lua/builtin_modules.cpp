/*
 * Puts loaders for the built-in Lua modules into package.preload, so their code waits for the
 * first require. The routine module is Lua source embedded here: its wait functions yield a
 * request to whatever resumes the coroutine, and running the chunk also sets globals and extends
 * the coroutine table.
 */
#include "lua/builtin_modules.h"

#include "lua/routines.h"

namespace lua {
namespace {

// The script side of routines: waits are yields that the routine driver reads.
constexpr char kRoutineSource[] = R"lua(
local core = require("routine.core")
local yield = coroutine.yield

local function check(name, value, kind, n)
  if type(value) ~= kind then
    error(name .. ": argument " .. n .. " expected " .. kind .. ", got " .. type(value), 3)
  end
end

local M = {}

function M.WaitForSeconds(seconds)
  check("WaitForSeconds", seconds, "number", 1)
  return yield("seconds", seconds)
end

function M.WaitForFrames(frames)
  if frames == nil then frames = 1 end
  check("WaitForFrames", frames, "number", 1)
  return yield("frames", frames)
end

function M.WaitForEndOfFrame()
  return yield("frames", 1)
end

function M.WaitUntil(predicate)
  check("WaitUntil", predicate, "function", 1)
  return yield("until", predicate)
end

function M.WaitFor(operation)
  return yield(operation)
end

M.Start = core.start
M.Stop = core.stop

WaitForSeconds = M.WaitForSeconds
WaitForFrames = M.WaitForFrames
WaitForEndOfFrame = M.WaitForEndOfFrame
WaitUntil = M.WaitUntil
WaitFor = M.WaitFor
StartCoroutine = M.Start
StopCoroutine = M.Stop

coroutine.start = M.Start
coroutine.stop = M.Stop
coroutine.wait = M.WaitForSeconds
coroutine.step = M.WaitForFrames

return M
)lua";

int OpenRoutine(lua_State* L) {
  // The length leaves out the literal's closing NUL, which is not Lua source. On failure the
  // message is already on top, where lua_error takes it.
  if (luaL_loadbuffer(L, kRoutineSource, sizeof(kRoutineSource) - 1, "=routine") != 0) return lua_error(L);
  // Unprotected, so an error in the chunk, such as a failed require of routine.core, reaches the
  // caller. The one result kept is the module table.
  lua_call(L, 0, 1);
  return 1;
}

}  // namespace

void PreloadBuiltinModules(lua_State* L) {
  // The package library must be open by now, since indexing a nil global raises an error.
  lua_getglobal(L, "package");
  lua_getfield(L, -1, "preload");
  // Needed by the routine chunk, which requires this name when it runs.
  lua_pushcfunction(L, &OpenRoutineCore);
  lua_setfield(L, -2, "routine.core");
  lua_pushcfunction(L, &OpenRoutine);
  lua_setfield(L, -2, "routine");
  lua_pushcfunction(L, &OpenProfiler);
  lua_setfield(L, -2, "profiler");
  lua_pop(L, 2);
}

}  // namespace lua
