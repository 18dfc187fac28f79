-- The event bus from the scripts: the Events ids, listeners made of Lua
-- functions (one function is one handler object), triggered and queued
-- events with their payload classes, and a failing listener.
local check = require("check")

local bus = AppMgr.EventManager
check.equal(Events.ResourceMgrInited, 384699030, "Events.ResourceMgrInited")
check.equal(Events.GameInited, 764708121, "Events.GameInited")
check.equal(Events.StartApp, 3275807452, "ids above 2^31 stay unsigned")
check.raises(function() Events.GameInited = 1 end, "read-only", "event ids are constants")

-- A free id of this test only, so no listener of the shell is involved.
local ID = 4000000001

local seen = {}
local function first(e) seen[#seen + 1] = "first:" .. e:GetEventType() end
local function second(e) seen[#seen + 1] = "second:" .. e:GetEventName() end

check.equal(bus:EventHaveListener(ID), false, "no listener yet")
check.equal(bus:AddListener(ID, first), true, "a listener is added")
check.equal(bus:AddListener(ID, first), false, "the same function again is a repeat")
check.equal(bus:AddListener(ID, second), true, "another function is added")
check.equal(bus:AddListener(ID, function(e) seen[#seen + 1] = "third" end), true, "a new closure is a new handler")
check.equal(bus:EventHaveListener(ID), true, "listeners now")

check.equal(bus:TriggerEvent(SimpleEventData.New(ID, 0)), true, "delivered")
check.equal(table.concat(seen, ","), "first:" .. ID .. ",second:SimpleEvent_Type:" .. ID .. ",third",
  "listeners run once each, in order")

-- Removing: the same function matches; a function never added matches nothing but still returns true.
seen = {}
check.equal(bus:RemoveListener(ID, second), true, "removed")
check.equal(bus:RemoveListener(ID, function() end), true, "an id with a key answers true even without a match")
check.equal(bus:RemoveListener(ID + 1, first), false, "an id never added answers false")
bus:TriggerEvent(SimpleEventData.New(ID, 0))
check.equal(table.concat(seen, ","), "first:" .. ID .. ",third", "the removed listener is gone")

-- Payloads arrive as their own classes.
local PAYLOAD = 4000000002
local got
bus:AddListener(PAYLOAD, function(e) got = e end)
bus:TriggerEvent(ErrorEvent.New("disk full", PAYLOAD))
check.equal(got.Msg, "disk full", "an ErrorEvent keeps its message")
bus:TriggerEvent(ProgressEvent.New(3, 7, PAYLOAD))
check.equal(got.CurCnt .. "/" .. got.TotalCnt, "3/7", "a ProgressEvent keeps its counts")
check.that(got:GetTimeStamp() > 0, "a ProgressEvent is stamped now")
check.equal(DoScriptEvent.New("x = 1"):GetEventType(), Events.DoScript, "DoScriptEvent has the DoScript id")
check.equal(SimpleEventData.New(PAYLOAD, 5):DeepCopy():GetTimeStamp(), 0, "a deep copy has no time stamp")

-- Queued events wait for the pump; an id without listener is not queued.
local QUEUED = 4000000003
local delivered = 0
bus:AddListener(QUEUED, function() delivered = delivered + 1 end)
check.equal(bus:QueueEvent(SimpleEventData.New(QUEUED, 0)), true, "queued")
check.equal(bus:QueueSimpleEvent(QUEUED), true, "queued by id")
check.equal(bus:QueueSimpleEvent(QUEUED + 100), false, "no listener: not queued")
check.equal(delivered, 0, "nothing delivered before the pump")
check.equal(bus:AbortEvent(QUEUED, false), true, "the first one aborted")
check.equal(bus:Update(0), true, "everything waiting delivered")
check.equal(delivered, 1, "one left after the abort")

-- A listener that raises ends the invocation and the error reaches the trigger.
local FAILING = 4000000004
local after = false
bus:AddListener(FAILING, function() error("listener broke") end)
bus:AddListener(FAILING, function() after = true end)
check.raises(function() bus:TriggerEvent(SimpleEventData.New(FAILING, 0)) end, "listener broke",
  "the failure passes to the caller")
check.raises(function() bus:TriggerEvent(SimpleEventData.New(FAILING, 0)) end, "EventManager.TriggerEvent",
  "naming the function")
check.equal(after, false, "the listeners after the failing one did not run")
check.raises(function() bus:AddListener(ID, 42) end, "EventManager.AddListener", "a number is no listener")

check.done()
