-- The demo's lists corner: a bag of 10,000 items in a virtualised ScrollList
-- grid, a ranking in a ScrollRectTable, a three-page pager with dots, a chat, a log of recent events in a
-- TextListView, an attribute star chart, a radar
-- polygon and a gradient title, on a canvas of their own along the screen's
-- right edge.
local M = {}

local ITEMS = {"剑", "盾", "药", "弓", "书", "宝石", "钥匙", "卷轴"}

local nodes = require("demo.ui_nodes")
local ui, label = nodes.rect, nodes.label

local function image(name, parent, w, h, x, y, colour)
  local node, rt = ui(name, parent, w, h, x, y)
  local img = node:AddComponent("Image")
  img.color = colour
  return node, rt, img
end

local function topLeft(rt)
  rt.anchorMin = {x = 0, y = 1}
  rt.anchorMax = {x = 0, y = 1}
  rt.pivot = {x = 0, y = 1}
end

-- A masked vertical scroll view with its content; returns view and content.
local function scrollView(name, panel, w, h, x, y)
  local view = image(name, panel, w, h, x, y, {r = 0.12, g = 0.13, b = 0.19, a = 1})
  view:AddComponent("RectMask2D")
  local content, contentRt = ui("Content", view, w, h)
  local scroll = view:AddComponent("ScrollRect")
  scroll.content = contentRt
  scroll.horizontal = false
  return view, content, contentRt
end

-- An inactive item template: a coloured box with a label.
local function template(name, panel, w, h, colour, size)
  local node = image(name, panel, w, h, 0, 0, colour)
  label(node, "", size)
  node:SetActive(false)
  return node
end

-- The bag: 10,000 cells, five to a row, filled as they scroll in.
local function bag(panel)
  local view, _, contentRt = scrollView("Bag", panel, 320, 220, -170, 60)
  topLeft(contentRt)
  local cell = template("Cell", panel, 60, 60, {r = 0.3, g = 0.36, b = 0.55, a = 1}, 14)
  local list = view:AddComponent("ScrollList")
  list.MaxPerLine = 5
  list.columuSpace = 4
  list.rowSpace = 4
  list.marginLeft = 2
  list.onItemRender = ScrollList.OnItemRender(function(index, item)
    item:Find("Label"):GetComponent("Text").text = ITEMS[index % #ITEMS + 1] .. "\n" .. index
  end)
  list.Child = cell
  list.ChildCount = 10000
  return list
end

-- Three pages with a dot each; the lit dot follows the page.
local function pager(panel, events)
  local view = image("Pager", panel, 320, 90, -170, -105, {r = 0.12, g = 0.13, b = 0.19, a = 1})
  view:AddComponent("RectMask2D")
  local content, contentRt = ui("Content", view, 960, 90)
  contentRt.anchorMin = {x = 0, y = 0.5}
  contentRt.anchorMax = {x = 0, y = 0.5}
  contentRt.pivot = {x = 0, y = 0.5}
  local colours = {{r = 0.8, g = 0.35, b = 0.3, a = 1}, {r = 0.35, g = 0.7, b = 0.4, a = 1},
    {r = 0.3, g = 0.5, b = 0.9, a = 1}}
  for i = 1, 3 do
    local page, rt = image("Page" .. i, content, 300, 70, 320 * (i - 1) + 160, 0, colours[i])
    rt.anchorMin = {x = 0, y = 0.5}
    rt.anchorMax = {x = 0, y = 0.5}
    label(page, "第 " .. i .. " 页 Page " .. i, 20)
  end
  local scroll = view:AddComponent("ScrollRect")
  scroll.content = contentRt
  scroll.vertical = false
  scroll.inertia = false
  local pages = view:AddComponent("ScrollPage")
  pages.TotalItemCnt = 3
  pages.PerPageItemCount = 1
  local dots = {}
  for i = 1, 3 do
    local _, _, dot = image("Dot" .. i, panel, 10, 10, -170 + (i - 2) * 18, -160, {r = 1, g = 1, b = 1, a = 0.35})
    dots[i] = dot
  end
  local function light(page)
    for i, dot in ipairs(dots) do dot.color = {r = 1, g = 1, b = 1, a = (i - 1 == page) and 1 or 0.35} end
  end
  pages.OnPageChange = function(page)
    light(page)
    events("翻到第 " .. (page + 1) .. " 页")
  end
  light(0)
end

-- A ranking of 500 players in a ScrollRectTable: only the rows in view exist.
local function ranking(panel)
  local _, content = scrollView("Ranking", panel, 320, 210, 170, 105)
  local row = template("Row", panel, 316, 34, {r = 0.2, g = 0.23, b = 0.33, a = 1}, 16)
  local table = content:AddComponent("ScrollRectTable")
  table.m_Item = row
  table.m_Spacing = {x = 0, y = 3}
  table.onRender = function(index, copy)
    copy.gameObject:Find("Label"):GetComponent("Text").text =
      string.format("第%d名  勇者%03d  %d 分", index + 1, (index * 37) % 1000, 99999 - index * 173)
  end
  table:SetData(500)
end

-- A short chat: a ChatView keeps only the messages in view and follows the newest.
local function chat(panel)
  local view = scrollView("Chat", panel, 320, 90, -170, -220)
  local bubble = template("Bubble", panel, 320, 30, {r = 0.2, g = 0.25, b = 0.38, a = 1}, 15)
  local text = bubble:Find("Label"):GetComponent("Text")
  text.alignment = TextAnchor.MiddleLeft
  local messages = view:AddComponent("ChatView")
  messages.item = bubble
  messages:AddMessage("阿青：有人一起去北边的矿洞吗？")
  messages:AddMessage("铁匠老王：我去！等我修好这把剑。")
  messages:AddMessage("阿青：好，日落时在营地门口集合。")
end

-- A log of recent events in a TextListView: lines of their own heights, the
-- newest at the bottom; returns the function that adds an event.
local function eventLog(panel)
  local view = scrollView("Events", panel, 320, 84, 170, -56)
  local line = template("Event", panel, 320, 20, {r = 0.15, g = 0.17, b = 0.25, a = 1}, 13)
  local lineRt = line:Find("Label"):GetComponent("RectTransform")
  lineRt.sizeDelta = {x = -16, y = 0}  -- inset from the row's edges
  local text = line:Find("Label"):GetComponent("Text")
  text.alignment = TextAnchor.MiddleLeft
  text.horizontalOverflow = HorizontalWrapMode.Wrap
  local log = view:AddComponent("TextListView")
  log.item = line
  log.spacing = 2
  return function(event)
    log:AddLine(event)
    log:ScrollToEnd()
  end
end

local function charts(panel)
  local star = ui("Stars", panel, 50, 50, 90, -200)
  local chart = star:AddComponent("AttrStarImage")
  chart.color = {r = 0.95, g = 0.75, b = 0.25, a = 0.9}
  chart:SetMax(6)
  for i, v in ipairs({90, 60, 75, 40, 85, 55}) do chart:SetValue(i - 1, v) end
  chart:UpdateDisplay()
  local radar = ui("Radar", panel, 110, 110, 250, -200)
  local poly = radar:AddComponent("PolygonImage")
  poly.color = {r = 0.35, g = 0.7, b = 0.95, a = 0.85}
  poly.Weights = {1, 1, 1, 1, 1}
  poly:SetEdgeWeights({"1", "0.6", "0.85", "0.4", "0.95"})
end

local function title(panel)
  local node = ui("Title", panel, 660, 50, 0, 232)
  local t = node:AddComponent("Text")
  t.text = "背包 · 排行 · 图表"
  t.fontSize = 28
  t.alignment = TextAnchor.MiddleCenter
  local gradient = node:AddComponent("TextGradientColor")
  gradient.topColor = {r = 255, g = 230, b = 120, a = 255}
  gradient.bottomColor = {r = 210, g = 70, b = 30, a = 255}
end

-- Builds the panel above the camp screen, closed behind a "列表 Lists" button
-- at the top-left corner (open from the start with BC_DEMO_LISTS=1); returns
-- its canvas node.
function M.Show()
  local root = GameObject.New("ListsCanvas")
  root:AddComponent("RectTransform")
  root:AddComponent("Canvas").sortingOrder = 50
  root:AddComponent("GraphicRaycaster")
  local panel = image("ListsPanel", root, 680, 540, 0, -10, {r = 0.07, g = 0.08, b = 0.12, a = 1})
  local button, buttonRt = image("ListsButton", root, 110, 36, 65, -28, {r = 0.85, g = 0.5, b = 0.2, a = 1})
  buttonRt.anchorMin = {x = 0, y = 1}
  buttonRt.anchorMax = {x = 0, y = 1}
  label(button, "列表 Lists", 18)
  button:AddComponent("Button").onClick:AddListener(function() panel:SetActive(not panel.activeSelf) end)
  title(panel)
  local list = bag(panel)
  local events = eventLog(panel)
  events("进入营地")
  events("背包里有 10000 件物品")
  events("阿青 邀请你去北边的矿洞探险，日落时在营地门口集合")
  pager(panel, events)
  ranking(panel)
  chat(panel)
  charts(panel)
  panel:SetActive(os.getenv("BC_DEMO_LISTS") == "1")
  LogUtils.Log("demo: the bag holds {0} items in {1} copies", list.ChildCount, list.MaxPerLine * 5)
  return root
end

return M
