-- A rich label along the bottom of the screen: a sprite of the HUD atlases,
-- an emoticon of the loaded animation table (shown as its code while no
-- table is loaded) and a link whose click is logged with its payload.
local M = {}

local LINE = "[5#icon_crown] 村长：今晚营地有篝火晚会 [6#1] 别忘了 [7#去商店买酒;shop:ale] ！"

function M.Show()
  local root = GameObject.New("RichTextCanvas")
  root:AddComponent("RectTransform")
  root:AddComponent("Canvas").sortingOrder = 40
  root:AddComponent("GraphicRaycaster")

  local strip = GameObject.New("RichTextStrip")
  strip:SetParent(root, false)
  local rt = strip:AddComponent("RectTransform")
  rt.anchorMin = {x = 0, y = 0}
  rt.anchorMax = {x = 0, y = 0}
  rt.pivot = {x = 0, y = 0}
  rt.sizeDelta = {x = 540, y = 36}
  rt.anchoredPosition = {x = 12, y = 12}
  strip:AddComponent("Image").color = {r = 0.08, g = 0.09, b = 0.14, a = 0.85}

  local node = GameObject.New("RichTextLine")
  node:SetParent(strip, false)
  node:AddComponent("RectTransform"):Stretch()
  local line = node:AddComponent("RichText")
  line.fontSize = 16
  line.alignment = TextAnchor.MiddleLeft
  line.text = LINE
  line.onLinkClick = RichText.LinkDelegate(function(payload, text)
    LogUtils.Log("demo: link '{0}' clicked, payload {1}", text, payload)
  end)
  return line
end

return M
