-- The UI toolkit from the scripts: a screen built from code, clicked,
-- dragged and scrolled through injected pointer input.
local check = require("check")

local rect = require("ui_nodes").rect

local canvasNode = rect("Canvas", nil, 0, 0, 0, 0)
local canvas = canvasNode:AddComponent("Canvas")
canvasNode:AddComponent("GraphicRaycaster")
local scaler = canvasNode:AddComponent("CanvasScaler")
scaler.uiScaleMode = CanvasScaler.ScaleMode.ScaleWithScreenSize
scaler.referenceResolution = {x = Screen.width, y = Screen.height}
GameObject.New("EventSystem"):AddComponent("EventSystem")

-- Screen centre, where every element below sits.
local cx, cy = Screen.width / 2, Screen.height / 2
local buttonNode = rect("Button", canvasNode, 0, 0, 200, 60)
local image = buttonNode:AddComponent("Image")
image.color = {r = 0.2, g = 0.5, b = 0.9, a = 1}
local button = buttonNode:AddComponent("Button")
local clicks = 0
local function onClick() clicks = clicks + 1 end
button.onClick:AddListener(onClick)
check.equal(button.onClick:GetListenerCount(), 1, "a listener was added")

local label = rect("Label", buttonNode, 0, 0, 200, 60):AddComponent("Text")
label.text = "OK 确定"
label.alignment = TextAnchor.MiddleCenter
label.raycastTarget = false

local size = RectTransformUtils.GetRealSize(buttonNode:GetComponent("RectTransform"))
check.equal(size.x, 200, "GetRealSize width")
check.equal(size.y, 60, "GetRealSize height")
check.equal(RectTransformUtils.GetRealSize(nil).x, 0, "GetRealSize of none")
check.raises(function() EventSystem.InjectPointerDown("here") end, "EventSystem.InjectPointerDown")

AppBehaviour.StartCorotuneGlobal(function()
  WaitForFrames(1)
  EventSystem.InjectClick({x = cx, y = cy})
  WaitForFrames(1)
  check.equal(clicks, 1, "an injected click clicks the button")
  local hits = EventSystem.RaycastAll({x = cx, y = cy})
  check.equal(hits[1], buttonNode, "the label lets the ray through to the button")

  -- A press released off the button is no click.
  EventSystem.InjectPointerDown({x = cx, y = cy})
  EventSystem.InjectPointerMove({x = cx + 150, y = cy})
  EventSystem.InjectPointerUp({x = cx + 150, y = cy})
  WaitForFrames(1)
  check.equal(clicks, 1, "a release off the button does not click")

  button.onClick:RemoveListener(onClick)
  EventSystem.InjectClick({x = cx, y = cy})
  WaitForFrames(1)
  check.equal(clicks, 1, "a removed listener hears nothing")

  -- Script writes reach the next frame (an unchanged frame draws from what it kept).
  local built = label.rebuildCount
  WaitForFrames(2)
  check.equal(label.rebuildCount, built, "an unchanged label is not rebuilt")
  label.text = "取消 Cancel"
  WaitForFrames(1)
  check.equal(label.rebuildCount, built + 1, "a text a script wrote is rebuilt once")
  local buttonRect = buttonNode:GetComponent("RectTransform")
  buttonRect.sizeDelta = {x = 40, y = 60}
  WaitForFrames(1)
  check.equal(EventSystem.RaycastAll({x = cx + 60, y = cy})[1], nil, "a size a script wrote moves the hit area")
  buttonRect.sizeDelta = {x = 200, y = 60}
  WaitForFrames(1)
  check.equal(EventSystem.RaycastAll({x = cx + 60, y = cy})[1], buttonNode, "and back")

  -- A slider under the pointer follows it.
  buttonNode:SetActive(false)
  local sliderNode = rect("Slider", canvasNode, 0, 0, 400, 20)
  sliderNode:AddComponent("Image")
  local fill = rect("Fill", sliderNode, 0, 0, 0, 0)
  fill:AddComponent("Image")
  local slider = sliderNode:AddComponent("Slider")
  slider.fillRect = fill:GetComponent("RectTransform")
  local heard
  slider.onValueChanged:AddListener(function(v) heard = v end)
  WaitForFrames(1)
  EventSystem.InjectPointerDown({x = cx + 100, y = cy})
  EventSystem.InjectPointerUp({x = cx + 100, y = cy})
  WaitForFrames(1)
  check.that(math.abs(slider.value - 0.75) < 0.01, "the press set the slider to 0.75, got " .. slider.value)
  check.equal(heard, slider.value, "the value-changed notice carried the value")
  check.done()
end)
