-- Small builders the demo's screens share: a UI node of a size at a place,
-- and a centred label filling its parent.
local M = {}

function M.rect(name, parent, w, h, x, y)
  local node = GameObject.New(name)
  node:SetParent(parent, false)
  local rt = node:AddComponent("RectTransform")
  rt.sizeDelta = {x = w, y = h}
  rt.anchoredPosition = {x = x or 0, y = y or 0}
  return node, rt
end

function M.label(parent, text, size)
  local node = GameObject.New("Label")
  node:SetParent(parent, false)
  node:AddComponent("RectTransform"):Stretch()
  local t = node:AddComponent("Text")
  t.text = text
  t.fontSize = size
  t.alignment = TextAnchor.MiddleCenter
  t.raycastTarget = false
  return t
end

return M
