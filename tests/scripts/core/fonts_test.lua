-- Fonts from the scripts: a font loaded by name, FontSetHelper giving every
-- label of its subtree the font and style, and HUDText's font settings
-- (ambigiousFont takes only a font).
local check = require("check")

local ui = require("ui_nodes")
local rect = ui.rect
local canvasNode = ui.canvas()

UIResources.AddSearchFolder("/usr/share/fonts/opentype/noto")
local serif = UIResources.LoadFont("NotoSerifCJK-Regular.ttc")
check.that(serif ~= nil and serif.valid, "a font loads by name from a search folder")
check.that(serif:HasCharacter("闪"), "the font has the Chinese glyphs")
check.that(UIResources.LoadFont("NoSuchFont.ttf") == nil, "a missing font gives nil")

-- A panel with its own label, a child label and a label two levels down.
local panel = rect("Panel", canvasNode, 0, 0, 300, 200)
local own = panel:AddComponent("Text")
local childNode = rect("Child", panel, 0, 40, 200, 30)
local child = childNode:AddComponent("Text")
local deep = rect("Deep", childNode, 0, -40, 200, 30):AddComponent("Text")
local labels = {own, child, deep}
local before = own.font and own.font.name or ""

local helper = panel:AddComponent("FontSetHelper")
helper.ReplaceFont = serif
helper.Style = FontStyle.Bold
check.equal(helper.ReplaceFont.name, serif.name, "ReplaceFont holds the font")

local hud = rect("Numbers", canvasNode, 0, -60, 10, 10):AddComponent("HUDText")
check.that(hud.trueTypeFont == nil, "no font until one is set")
hud.trueTypeFont = serif
check.equal(hud.ambigiousFont.name, serif.name, "ambigiousFont reads the font")
local sans = UIResources.LoadFont("NotoSansCJK-Bold.ttc")
for _, notAFont in ipairs({5, "NotoSansCJK-Bold.ttc", {}, false, canvasNode}) do
  hud.ambigiousFont = notAFont
  check.equal(hud.trueTypeFont.name, serif.name, "ambigiousFont ignores a " .. type(notAFont))
end
hud.ambigiousFont = sans
check.equal(hud.trueTypeFont.name, sans.name, "ambigiousFont takes a font")
hud.fontSize = 30
hud:Add("闪避", {r = 1, g = 1, b = 1, a = 1}, 1)

AppBehaviour.StartCorotuneGlobal(function()
  WaitForFrames(1)
  for _, label in ipairs(labels) do
    check.equal(label.font and label.font.name or "", before, "nothing changes until Set")
  end
  helper.Set = true
  WaitForFrames(1)
  check.that(not helper.Set, "Set clears itself")
  for i, label in ipairs(labels) do
    check.equal(label.font.name, serif.name, "label " .. i .. " has the font")
    check.equal(label.fontStyle, FontStyle.Bold, "label " .. i .. " has the style")
  end

  -- A label added afterwards keeps its own font until Set again.
  local late = rect("Late", panel, 0, -80, 200, 30):AddComponent("Text")
  WaitForFrames(1)
  check.that(late.font == nil or late.font.name ~= serif.name, "Set applies once")

  local entryLabel
  for i = 0, hud.transform.childCount - 1 do
    local t = hud.transform:GetChild(i):GetComponent("Text")
    if t.text == "闪避" then entryLabel = t end
  end
  check.that(entryLabel ~= nil, "the entry's label exists")
  check.equal(entryLabel.font.name, sans.name, "a floating label takes the font set after waking")
  check.equal(entryLabel.fontSize, 30, "and the size")
  check.done()
end)
