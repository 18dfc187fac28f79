-- The application host from the scripts: queued actions, update actions,
-- routines and quitting.
local check = require("check")

local trace = {}
local updates = 0
local function onUpdate() updates = updates + 1 end
AppBehaviour.BindUpdateAction(onUpdate)
AppBehaviour.BindUpdateAction(onUpdate)
AppBehaviour.QueueAction(function()
  trace[#trace + 1] = "first"
  AppBehaviour.QueueAction(function() trace[#trace + 1] = "next frame" end)
end)

check.raises(function() AppBehaviour.QueueAction(42) end, "AppBehaviour.QueueAction", "a number is no action")
check.raises(function() AppBehaviour.StartCorotuneGlobal("x") end, "AppBehaviour.StartCorotuneGlobal")

local steps = 0
AppBehaviour.StartCorotuneGlobal(function(a, b)
  steps = a + b
  WaitForFrames(1)
  check.equal(trace[1], "first", "queued action ran")
  WaitForFrames(1)
  check.equal(trace[2], "next frame", "an action queued while dispatching runs in the next frame")
  AppBehaviour.UnbindUpdateAction(onUpdate)
  local before = updates
  WaitForFrames(2)
  check.equal(updates - before, 2, "one unbind leaves the action bound once")
  local t0 = Time.time
  WaitForSeconds(0.5)
  check.that(Time.time - t0 >= 0.49, "WaitForSeconds waits game time")
  check.equal(AppConst.EventMaxTime, 20, "AppConst.EventMaxTime")
  check.raises(function() AppConst.EventMaxTime = 3 end, "read-only", "constants are read-only")
  AppConst.UpdateMode = true
  check.equal(AppConst.UpdateMode, true, "shared variables are writable")
  check.done()
end, 2, 3)
check.equal(steps, 5, "the routine's first step runs at once, with its arguments")
