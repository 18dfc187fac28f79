-- The rich-text package from the scripts: a RichText whose link is clicked
-- by pointer input injected through the event system, and a RichInputField
-- whose text stays the markup typed into it.
local check = require("check")
local ui = require("ui_nodes")

local canvasNode, cx, cy = ui.canvas()

-- A label that is one link, centred on the screen.
local labelNode = ui.rect("Label", canvasNode, 0, 0, 300, 40)
local label = labelNode:AddComponent("RichText")
check.that(label ~= nil, "RichText is a component scripts can add")
label.text = "[7#商店;shop:1]"
label.alignment = TextAnchor.MiddleCenter
check.equal(label.maxMarkupBytes, 4096, "the default bound on markup")
check.equal(label.LinkCount, 1, "one link")
check.equal(label:GetLinkText(0), "商店", "its shown text")
check.equal(label:GetLinkPayload(0), "shop:1", "its payload")
check.equal(label:GetLinkPayload(5), "", "no such link")

local clicks = {}
label.onLinkClick = RichText.LinkDelegate(function(payload, text)
  clicks[#clicks + 1] = payload .. "=" .. text
end)
check.that(label.onLinkClick ~= nil, "the slot reads back")

check.that(labelNode:GetComponent("RichText") == label, "found by its own name")
check.that(labelNode:GetComponent("Text") == label, "and by the names of the classes it derives from")
check.that(labelNode:GetComponent("Graphic") == label, "all the way up")
check.that(labelNode:GetComponent("Image") == nil, "but not by another class's")
label.fontSize = 18  -- a Text's members are the label's

local fieldNode = ui.rect("Field", canvasNode, 0, -100, 300, 36)
fieldNode:AddComponent("Image")
local shown = ui.rect("Shown", fieldNode, 0, 0, 280, 30):AddComponent("RichText")
local field = fieldNode:AddComponent("RichInputField")
field.textComponent = shown
check.that(field.richText == shown, "the field shows its text through the rich label")

AppBehaviour.StartCorotuneGlobal(function()
  WaitForFrames(1)
  EventSystem.InjectClick({x = cx, y = cy})
  WaitForFrames(2)
  check.equal(table.concat(clicks, " "), "shop:1=商店", "the click reports the payload")

  EventSystem.InjectClick({x = cx + 140, y = cy})
  WaitForFrames(2)
  check.equal(#clicks, 1, "a click beside the link reports nothing")

  check.that(label:ClickLink(0), "a link clicked from the script")
  check.that(not label:ClickLink(3), "no link 3")
  check.equal(#clicks, 2, "reported like a pointer click")

  label.onLinkClick = function() error("a broken handler") end
  EventSystem.InjectClick({x = cx, y = cy})
  WaitForFrames(2)  -- the error is the script's; the label carries on

  field:ActivateInputField()
  field:Append("好 [6#1]")
  WaitForFrames(1)
  check.equal(field.text, "好 [6#1]", "the field keeps the markup as typed")
  check.equal(shown.text, "好 [6#1]", "and shows it through the label")
  check.equal(shown.EmoticonCount, 0, "no emoticon table is loaded: the code shows as text")
  check.raises(function() RichText.LinkDelegate(5) end, "LinkDelegate")
  check.done()
end)
