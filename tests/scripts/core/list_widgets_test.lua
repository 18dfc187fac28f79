-- The pager, the navigation, the star chart and the glyph gradient from the
-- scripts: every name they are given, driven by injected pointer input.
local check = require("check")
local ui = require("ui_nodes")

local canvas, cx, cy = ui.canvas()

-- A 200 x 100 horizontal pager over three pages (600 wide), centred on screen.
local view = ui.rect("Pager", canvas, 0, 0, 200, 100)
view:AddComponent("Image")
view:AddComponent("RectMask2D")
local content, contentRt = ui.rect("Content", view, 0, 0, 600, 100)
contentRt.anchorMin = {x = 0, y = 0.5}
contentRt.anchorMax = {x = 0, y = 0.5}
contentRt.pivot = {x = 0, y = 0.5}
contentRt.anchoredPosition = {x = 0, y = 0}
local pages = {}
for i = 1, 3 do
  local page, rt = ui.rect("Page" .. i, content, 200 * (i - 1) + 100, 0, 180, 80)
  rt.anchorMin = {x = 0, y = 0.5}
  rt.anchorMax = {x = 0, y = 0.5}
  page:AddComponent("Image")
  pages[i] = rt
end
local scroll = view:AddComponent("ScrollRect")
scroll.content = contentRt
scroll.vertical = false
scroll.inertia = false

local pager = view:AddComponent("ScrollPage")
check.equal(pager.Smooting, 5, "default easing speed")
check.equal(pager.IsVertical, false, "pages run sideways by default")
pager.TotalItemCnt = 3
pager.PerPageItemCount = 1
check.equal(pager.TotalItemCnt, 3)
check.equal(pager.PerPageItemCount, 1)
check.equal(pager.TotalIndex, 2, "three pages: stops 0, 0.5, 1")
check.raises(function() pager.TotalIndex = 1 end, "read-only")
local heard = {}
pager.OnPageChange = function(page) heard[#heard + 1] = "page " .. page end
pager.OnCenterChange = function(page) heard.centre = page end
pager.OnBeginDragEvent = function() heard[#heard + 1] = "begin" end
pager.OnEndDragEvent = function() heard[#heard + 1] = "end" end
pager:Init()

AppBehaviour.StartCorotuneGlobal(function()
  WaitForFrames(1)
  -- A drag two thirds of a page to the left ends on page 1.
  EventSystem.InjectPointerDown({x = cx + 60, y = cy})
  WaitForFrames(1)
  for i = 1, 10 do
    EventSystem.InjectPointerMove({x = cx + 60 - 13 * i, y = cy})
    WaitForFrames(1)
  end
  EventSystem.InjectPointerUp({x = cx - 70, y = cy})
  WaitForFrames(1)
  check.equal(table.concat(heard, ","), "begin,page 1,end", "the drag ended on the nearest stop")
  check.equal(heard.centre, 1, "the page under the view while dragging")
  check.equal(pager.CurIndex, 1)
  WaitForSeconds(2)
  check.that(math.abs(scroll.horizontalNormalizedPosition - 0.5) < 0.01, "eased onto page 1's stop")

  heard = {}
  pager:BtnRightGo()
  pager:BtnRightGo()
  check.equal(pager.CurIndex, 2, "the last page holds")
  pager:BtnLeftGo()
  pager:MoveToIndex(7)
  check.equal(table.concat(heard, ","), "page 2,page 2,page 1,page 2", "each move reports its page")
  pager:ResetPage()
  check.equal(pager.CurIndex, 0)
  check.equal(scroll.horizontalNormalizedPosition, 0, "a reset goes to the first page at once")

  -- The drag notices, forwarded by a script with the event they came with.
  local listener = LumoEventListener.Get(pages[1].gameObject)
  local event
  listener.onDown = function(_, e) event = e end
  EventSystem.InjectPointerDown({x = cx, y = cy})
  WaitForFrames(1)
  EventSystem.InjectPointerUp({x = cx, y = cy})
  WaitForFrames(1)
  check.that(event ~= nil, "the press brought its event data")
  heard = {}
  pager:OnBeginDrag(event)
  pager:OnDrag(event)
  pager:OnEndDrag(event)
  check.equal(table.concat(heard, ","), "begin,page 0,end", "forwarded notices drive the pager")
  pager.enabled = false

  -- Navigation centres a page at once, then by a tween.
  local nav = view:AddComponent("ScrollRectNavigation")
  nav:FocusOnItem(pages[3])
  check.that(math.abs(scroll.horizontalNormalizedPosition - 1) < 1e-3, "page 3 centred at once")
  nav:ScrollToItem(pages[2], 0.3)
  WaitForSeconds(0.5)
  check.that(math.abs(scroll.horizontalNormalizedPosition - 0.5) < 1e-3, "page 2 centred by the tween")
  check.that(math.abs(contentRt.anchoredPosition.x + 200) < 0.01, "page 2 in the middle of the view")

  -- The star chart: five spokes at the maximum, one value out of range.
  local starNode = ui.rect("Stars", canvas, 0, 0, 100, 100)
  local marker = ui.rect("Marker", starNode, 0, 0, 8, 8)
  local star = starNode:AddComponent("AttrStarImage")
  check.equal(star.MaxValue, 100)
  check.equal(star.StartDirection.y, 1, "spoke 0 points up")
  star.NodeImage = marker:AddComponent("Image")
  star.MaxValue = 50
  star.StartDirection = {x = 1, y = 0, z = 0}
  star:SetMax(5)
  for i = 0, 4 do star:SetValue(i, 50) end
  star:SetValue(5, 1)
  star:SetValue(-1, 1)
  local values = star.Attributes
  check.equal(#values, 5)
  for i = 1, 5 do check.equal(values[i], 50, "value " .. i) end
  star:UpdateDisplay()
  check.equal(starNode:Find("Node4").name, "Node4", "markers named after their spoke")
  local tip = starNode:Find("Node1"):GetComponent("RectTransform").anchoredPosition
  local angle = math.rad(72)
  check.that(math.abs(tip.x - 100 * math.cos(angle)) < 1e-3 and math.abs(tip.y + 100 * math.sin(angle)) < 1e-3,
    "spoke 1 turned clockwise from StartDirection, at the width: " .. tip.x .. ", " .. tip.y)
  check.that(star.Material == nil, "no material until one is given")
  star:Hide()

  -- The glyph gradient on a quad given as two triangles.
  local label = ui.rect("Title", canvas, 0, 0, 100, 30)
  label:AddComponent("Text").text = "A"
  local gradient = label:AddComponent("TextGradientColor")
  check.equal(gradient.topColor.r, 255, "white above")
  check.equal(gradient.bottomColor.r, 0, "black below")
  gradient.topColor = {r = 250, g = 200, b = 40, a = 255}
  gradient.bottomColor = {r = 180, g = 30, b = 10, a = 255}
  local vh = VertexHelper.New()
  local white = {r = 255, g = 255, b = 255, a = 255}
  vh:AddVert({x = 0, y = 0, z = 0}, white, {x = 0, y = 0})
  vh:AddVert({x = 0, y = 20, z = 0}, white, {x = 0, y = 1})
  vh:AddVert({x = 10, y = 20, z = 0}, white, {x = 1, y = 1})
  vh:AddVert({x = 10, y = 0, z = 0}, white, {x = 1, y = 0})
  vh:AddTriangle(0, 1, 2)
  vh:AddTriangle(2, 3, 0)
  gradient:ModifyMesh(vh)
  check.equal(vh.currentVertCount, 6, "one triangle stream of six")
  for i = 0, 5 do
    local position, colour, uv = vh:PopulateUIVertex(i)
    local want = position.y > 10 and gradient.topColor or gradient.bottomColor
    check.equal(colour.g, want.g, "vertex " .. i .. " at height " .. position.y)
    check.that(uv ~= nil, "uv kept")
  end
  check.done()
end)
