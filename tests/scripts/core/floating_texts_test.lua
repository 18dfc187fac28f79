-- HUDText's settings from the scripts, set after the component is added (it
-- has woken by then): curves, gradient and size reach the next entries. The
-- component runs on the application's real time, which an unthrottled
-- player barely advances, so the curves here are flat.
local check = require("check")

local ui = require("ui_nodes")
local canvasNode = ui.canvas()

local curve = AnimationCurve.New()
check.equal(curve:AddKey(1, 10), 0, "AddKey gives the key's index")
check.equal(curve:AddKey(0, 0), 0, "keys stay in time order")
check.equal(curve.length, 2)
local t, v = curve:GetKey(1)
check.equal(t, 1)
check.equal(v, 10)
check.equal(curve:Evaluate(5), 10, "after the last key the curve holds its value")
check.raises(function() curve:GetKey(2) end, "no key 2", "a key past the end")
check.equal(AnimationCurve.Linear(0, 0, 2, 4):Evaluate(1), 2, "a linear curve")

local hud = ui.rect("Numbers", canvasNode, 0, 0, 10, 10):AddComponent("HUDText")
hud.scaleCurve = AnimationCurve.Linear(0, 2, 0.1, 2)   -- full size at once, twice as big
hud.offsetCurve = AnimationCurve.Linear(0, 100, 0.5, 100)  -- risen from the start
hud.alphaCurve = AnimationCurve.Linear(0, 1, 0.5, 1)
check.equal(hud.offsetCurve:Evaluate(0.25), 100, "a curve reads back")
hud.applyGradient = true
hud.gradientTop = {r = 1, g = 0.8, b = 0.2, a = 1}
hud.fontSize = 24
hud:Add(-120, {r = 1, g = 0.3, b = 0.3, a = 1}, 0.2)

local function label(text)
  for i = 0, hud.transform.childCount - 1 do
    local node = hud.transform:GetChild(i)
    local l = node:GetComponent("Text")
    if l.enabled and l.text == text then return node, l end
  end
end

AppBehaviour.StartCorotuneGlobal(function()
  WaitForFrames(2)
  local node, l = label("-120")
  check.that(node ~= nil, "the entry shows")
  check.equal(node.localScale.y, 2, "the scale curve set after waking is in use")
  check.equal(l.fontSize, 24, "the size set after waking")
  local gradient = node:GetComponent("TextGradientColor")
  check.that(gradient ~= nil and gradient.enabled, "the label has the gradient")
  check.equal(gradient.topColor.g, 204, "with its top colour")
  check.equal(node.localPosition.y, 100, "placed by the offset curve set after waking")
  check.done()
end)
