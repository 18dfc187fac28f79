-- The pointer listeners from the scripts, driven by pointer input injected
-- through the event system.
local check = require("check")

local rect = require("ui_nodes").rect

local canvasNode = rect("Canvas", nil, 0, 0, 0, 0)
canvasNode:AddComponent("Canvas")
canvasNode:AddComponent("GraphicRaycaster")
GameObject.New("EventSystem"):AddComponent("EventSystem")
local cx, cy = Screen.width / 2, Screen.height / 2

local buttonNode = rect("Button", canvasNode, 0, 0, 200, 60)
buttonNode:AddComponent("Image")
local listener = LumoEventListener.Get(buttonNode)
check.that(LumoEventListener.Get(buttonNode) == listener, "Get returns the component already there")
check.equal(listener.LongTapTime, 0.5, "the default long-press time")

local heard = {}
local function note(what) heard[#heard + 1] = what end
listener.onClick = LumoEventListener.VoidDelegate(function(go)
  check.that(go == buttonNode, "the handler gets the element")
  note("click")
end)
listener.onDown = function(go, data)
  check.that(data.position ~= nil, "pointer data comes with the press")
  note("down")
end
listener.onLongTap = function(go, data) note("longTap") end
check.that(listener.onClick ~= nil, "a set chain reads as a function")
check.that(listener.onScroll == nil, "an empty chain reads as nil")

local other = rect("Other", canvasNode, 0, 150, 100, 40)
other:AddComponent("Image")
local taps = LumoLongTapListener.Get(other)
local tapped = 0
taps.onLongTap = function() tapped = tapped + 1 end
check.equal(taps.LongTapTime, 0, "the long-tap listener starts switched off")

AppBehaviour.StartCorotuneGlobal(function()
  WaitForFrames(1)
  EventSystem.InjectClick({x = cx, y = cy})
  WaitForFrames(2)
  check.equal(table.concat(heard, " "), "down click", "a click")

  heard = {}
  EventSystem.InjectPointerDown({x = cx, y = cy})
  WaitForFrames(30)
  EventSystem.InjectPointerUp({x = cx, y = cy})
  WaitForFrames(2)
  check.equal(table.concat(heard, " "), "down longTap", "a long press fires once and is no click")

  heard = {}
  listener.onClick = nil
  EventSystem.InjectClick({x = cx, y = cy})
  WaitForFrames(2)
  check.equal(table.concat(heard, " "), "down", "nil empties the chain")

  EventSystem.InjectPointerDown({x = cx, y = cy + 150})
  WaitForFrames(40)
  EventSystem.InjectPointerUp({x = cx, y = cy + 150})
  WaitForFrames(1)
  check.equal(tapped, 0, "silent until its time is set")
  taps:SetLongTapTime(0.2)
  EventSystem.InjectPointerDown({x = cx, y = cy + 150})
  WaitForFrames(15)
  EventSystem.InjectPointerUp({x = cx, y = cy + 150})
  WaitForFrames(1)
  check.equal(tapped, 1, "fires once its time is set")

  check.raises(function() LumoEventListener.VoidDelegate(5) end, "VoidDelegate")

  -- Select and submit notices called by the script with an event it built.
  local selected = {}
  listener.onSelect = LumoEventListener.VoidDelegate(function(go) selected[#selected + 1] = "select " .. go.name end)
  listener.onSubmit = LumoEventListener.VoidDelegate(function(go) selected[#selected + 1] = "submit " .. go.name end)
  local data = BaseEventData.New(EventSystem.current)
  check.that(not data.used, "a new event is not used")
  listener:OnSelect(data)
  listener:OnSubmit(BaseEventData.New())
  check.equal(table.concat(selected, ", "), "select " .. buttonNode.name .. ", submit " .. buttonNode.name,
    "the notices ran with the listener's object")
  check.done()
end)
