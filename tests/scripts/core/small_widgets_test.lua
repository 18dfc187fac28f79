-- The small widgets and HUDText from the scripts: a message box answered by
-- injected clicks, pop tweens on simulated time, the alpha tween, floating texts.
local check = require("check")

local ui = require("ui_nodes")
local rect = ui.rect
local canvasNode, cx, cy = ui.canvas()

local boxNode = rect("Box", canvasNode, 0, 0, 300, 160)
local confirm = rect("Confirm", boxNode, -60, -40, 80, 30)
confirm:AddComponent("Image")
local cancel = rect("Cancel", boxNode, 60, -40, 80, 30)
cancel:AddComponent("Image")
local tip = rect("Tip", boxNode, 0, 30, 280, 40):AddComponent("Text")
local box = boxNode:AddComponent("CommonMessageBox")
box.ConfirmBtn = confirm
box.CancelBtn = cancel
box.TipText = tip

local ran = {}
box:Show("first", function() ran[#ran + 1] = "confirm1" end, function() ran[#ran + 1] = "cancel1" end)
box:Show("second", function() ran[#ran + 1] = "confirm2" end, function() ran[#ran + 1] = "cancel2" end)
check.equal(tip.text, "second", "Show sets the text")

local panel = rect("Panel", canvasNode, 0, 100, 100, 100)
local opened = 0
local tween = TweenUtils.TweenOpen(panel, function() opened = opened + 1 end)
check.that(tween ~= nil, "TweenOpen returns its tween")
check.equal(panel.localScale.x, 0, "TweenOpen starts from nothing")
check.that(TweenUtils.TweenClose(nil) == nil, "TweenClose without a node gives nil")

local faded = rect("Faded", canvasNode, 0, -100, 50, 50)
local image = faded:AddComponent("Image")
local alpha = TweenAlphaLumo.Begin(faded, 0, 0.25)
check.equal(image.color.a, 0.25, "a zero duration jumps to the end")
check.that(not alpha.enabled, "and leaves the tweener off")
check.equal(rect("Bare", canvasNode, 0, 0, 1, 1):AddComponent("TweenAlphaLumo").value, 1, "no graphic reads 1")

local numbers = rect("Numbers", canvasNode, 0, 0, 10, 10):AddComponent("HUDText")
numbers:Add(25, {r = 1, g = 0, b = 0, a = 1}, 1)
numbers:Add(17, {r = 1, g = 0, b = 0, a = 1}, 1)
check.that(numbers.isVisible, "a number shows")
numbers:Add("闪避", {r = 1, g = 1, b = 1, a = 1}, 0.5)

AppBehaviour.StartCorotuneGlobal(function()
  WaitForFrames(2)
  EventSystem.InjectClick({x = cx - 60, y = cy - 40})
  WaitForFrames(2)
  check.equal(table.concat(ran, " "), "confirm2", "only the latest confirm runs")
  check.that(not boxNode.activeSelf, "the box hides itself")

  WaitForSeconds(0.3)
  check.equal(opened, 1, "TweenOpen's callback ran once")
  check.equal(panel.localScale.x, 1, "TweenOpen ends at full size")

  check.done()
end)
