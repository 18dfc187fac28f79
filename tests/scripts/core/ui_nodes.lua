-- Shared pieces of the UI script tests: rectangles under a screen-space
-- canvas with an event system.
local M = {}

-- A node with a RectTransform of size w x h at (x, y) under `parent`.
function M.rect(name, parent, x, y, w, h)
  local node = GameObject.New(name)
  if parent then node:SetParent(parent, false) end
  local rt = node:AddComponent("RectTransform")
  rt.sizeDelta = {x = w, y = h}
  rt.anchoredPosition = {x = x, y = y}
  return node, rt
end

-- A canvas that receives pointer input, and the screen's centre.
function M.canvas()
  local node = M.rect("Canvas", nil, 0, 0, 0, 0)
  node:AddComponent("Canvas")
  node:AddComponent("GraphicRaycaster")
  GameObject.New("EventSystem"):AddComponent("EventSystem")
  return node, Screen.width / 2, Screen.height / 2
end

return M
