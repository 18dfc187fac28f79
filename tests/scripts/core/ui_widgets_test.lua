-- Tweens, the text field and the dropdown from the scripts.
local check = require("check")

local canvasNode = GameObject.New("Canvas")
canvasNode:AddComponent("RectTransform")
canvasNode:AddComponent("Canvas")
canvasNode:AddComponent("GraphicRaycaster")
GameObject.New("EventSystem"):AddComponent("EventSystem")

local fieldNode = GameObject.New("Field")
fieldNode:SetParent(canvasNode, false)
fieldNode:AddComponent("RectTransform").sizeDelta = {x = 300, y = 40}
fieldNode:AddComponent("Image")
local textNode = GameObject.New("Text")
textNode:SetParent(fieldNode, false)
textNode:AddComponent("RectTransform"):Stretch()
local field = fieldNode:AddComponent("InputField")
field.textComponent = textNode:AddComponent("Text")
field.contentType = InputField.ContentType.IntegerNumber
field.characterLimit = 4
local changed
field.onValueChanged:AddListener(function(v) changed = v end)
field.text = "12a34567"
check.equal(field.text, "1234", "content type and limit filter what is set")
check.equal(changed, "1234", "the change notice carried the text")

local mover = GameObject.New("Mover")
local completed = 0
local tween = Tweens.LocalMove(mover, {x = 10, y = 0, z = 0}, 0.5):SetEase(Ease.Linear):OnComplete(function()
  completed = completed + 1
end)
check.that(tween:IsPlaying(), "a new tween plays")
check.raises(function() Tweens.Scale(mover, "big", 1) end, "Tweens.Scale")

AppBehaviour.StartCorotuneGlobal(function()
  WaitForSeconds(0.6)
  check.equal(mover.localPosition.x, 10, "the tween ended at its target")
  check.equal(completed, 1, "and completed once")

  local seqDone = false
  local seq = Tweens.Sequence()
  seq:Append(Tweens.Scale(mover, {x = 2, y = 2, z = 2}, 0.1)):AppendCallback(function() seqDone = true end)
  WaitForSeconds(0.2)
  check.that(seqDone, "the sequence reached its callback")
  check.equal(mover.localScale.x, 2, "after its scale step")

  local alpha = fieldNode:AddComponent("TweenAlpha")
  alpha.from = 1
  alpha.to = 0
  alpha.duration = 0.1
  alpha:ResetToBeginning()
  alpha:PlayForward()
  WaitForSeconds(0.2)
  check.equal(fieldNode:GetComponent("Image").color.a, 0, "the alpha tweener faded the image")
  check.that(not alpha.enabled, "and stopped")
  check.done()
end)
