-- The small widgets on the demo's camp screen: the open button counts its
-- clicks in floating texts and, held down, asks in a message box whether to
-- rest at the camp.
local M = {}

local nodes = require("demo.ui_nodes")
local rect, label = nodes.rect, nodes.label

local function button(parent, name, text, x, colour)
  local node = rect(name, parent, 150, 44, x, -60)
  node:AddComponent("Image").color = colour
  label(node, text, 20)
  return node
end

-- A prompt box of its own: a dimmed panel with a text and two buttons.
local function messageBox(screen)
  local root = rect("RestBox", screen, 460, 220)
  root:AddComponent("Image").color = {r = 0.12, g = 0.11, b = 0.2, a = 0.97}
  local tip = rect("Tip", root, 420, 90, 0, 40)
  local text = label(tip, "", 22)
  local box = root:AddComponent("CommonMessageBox")
  box.TipText = text
  box.ConfirmBtn = button(root, "Confirm", "确定 Rest", -90, {r = 0.2, g = 0.55, b = 0.32, a = 1})
  box.CancelBtn = button(root, "Cancel", "取消 Go on", 90, {r = 0.62, g = 0.24, b = 0.24, a = 1})
  box:Hide()
  return box
end

-- Adds the widgets to the camp screen (nil when the screen is missing).
function M.Attach(screen)
  if not screen then return nil end
  local open = screen:Find("Panel/OpenButton")
  if not open then
    LogUtils.LogError("demo: the camp screen has no Panel/OpenButton")
    return screen
  end
  local counter = rect("ClickCounter", screen:Find("Panel"), 10, 10, 0, 40):AddComponent("HUDText")
  counter.fontSize = 26
  counter.applyGradient = true  -- gold numbers: light at the top, deep at the bottom
  counter.gradientTop = {r = 1, g = 0.95, b = 0.6, a = 1}
  counter.gradienBottom = {r = 0.95, g = 0.5, b = 0.1, a = 1}
  local box = messageBox(screen)
  local clicks = 0
  LumoClickListener.Get(open).onClick = function()
    clicks = clicks + 1
    counter:Add(1, {r = 1, g = 0.85, b = 0.4, a = 1}, 0.4)
  end
  local hold = LumoLongTapListener.Get(open)
  hold:SetLongTapTime(0.6)
  hold.onLongTap = function()
    box:Show("在营地休息吗?\nRest at the camp?", function()
      LogUtils.Log("demo: resting after {0} clicks", clicks)
    end, function() LogUtils.Log("demo: moving on") end)
    TweenUtils.TweenOpen(box.gameObject)
  end
  LogUtils.Log("demo: the camp screen's widgets are ready")
  return screen
end

return M
