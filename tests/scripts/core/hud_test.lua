-- HUDSystem from the scripts: styles built field by field, the enums, and the
-- facade's answers, with no HUD content at hand (no templates, no atlas).
local check = require("check")

check.equal(HUDAlignType.align_left, 0, "align_left")
check.equal(HUDAlignType.align_center, 1, "align_center")
check.equal(HUDAlignType.align_right, 2, "align_right")
check.equal(HudTitleAttribute.Effect.Outline, 2, "Effect.Outline")

local style = HudTitleAttribute.New()
style.Style = HudTitleAttribute.Effect.Shadow
style.AlignType = HUDAlignType.align_right
style.CharGap, style.LineGap, style.Height = 2, 3, 14
style.clrLeftUp = { r = 1, g = 0.5, b = 0, a = 1 }
style.clrShadow = { r = 10, g = 20, b = 30, a = 255 }
check.equal(style.Style, HudTitleAttribute.Effect.Shadow, "effect kept")
check.equal(style.CharGap, 2, "CharGap kept")
check.equal(style.clrLeftUp.g, 0.5, "gradient colour kept")
check.equal(style.clrShadow.b, 30, "shadow colour kept")

HUDSystem.Init("Assets/Prefabs/NoSuchSetting.prefab", "Assets/Prefabs/NoSuchFont.prefab")
local node = GameObject.New("walker")
local id = HUDSystem.CreateTitle(node, 0.2)
check.equal(id, 1, "the first title id")
check.equal(HUDSystem.PushTextIntoTitle(id, "[ff0000]Name[-]", style, true), true, "text pushed")
check.equal(HUDSystem.PushIconIntoTitle(id, "no_such_icon", nil, false), true, "icon pushed with the default style")
check.equal(HUDSystem.PushProgressBarIntoTitle(id, 44, 12, "bg", 40, 8, "bar", style, true), 2, "bar index: text, icon, bar")
check.equal(HUDSystem.SetBarProgress(id, 2, 0.5), true, "bar moved")
HUDSystem.SwitchTitle(id, false)

-- Ids nobody registered.
check.equal(HUDSystem.PushTextIntoTitle(99, "x", style, true), false, "text on an unknown id")
check.equal(HUDSystem.PushIconIntoTitle(99, "x", style, true), false, "icon on an unknown id")
check.equal(HUDSystem.PushProgressBarIntoTitle(99, 1, 1, "a", 1, 1, "b", style, true), -1, "bar on an unknown id")
check.equal(HUDSystem.SetBarProgress(99, 0, 1), false, "progress on an unknown id")
HUDSystem.DestroyTitle(99)
check.raises(function() HUDSystem.PushTextIntoTitle(id, 5) end, "HUDSystem.PushTextIntoTitle", "a wrong call names the function")

-- Numbers without settings or a camera are dropped quietly; the calls check their arguments.
HUDSystem.AddHudNumber(node, 4, true, -305, false, false, true)
HUDSystem.AddHudNumberStr(node, 4, "12", true, false, false)
HUDSystem.ShowTalk(node, "hello [5#nothing]", 0.5, 3, 0)
check.raises(function() HUDSystem.AddHudNumber(node, 4) end, "HUDSystem.AddHudNumber", "flags are needed")

HUDSystem.DestroyTitle(id)
check.equal(HUDSystem.PushTextIntoTitle(id, "x", style, true), false, "a destroyed title is gone")
check.equal(HUDSystem.CreateTitle(node, 0), 2, "ids are not reused")
HUDSystem.Dispose()
check.done()
