-- The list-view package from the scripts: a TextListView log, a base
-- ListView filled by a Lua callback that sometimes fails, both dragged by
-- pointer input injected through the event system.
local check = require("check")
local nodes = require("ui_nodes")

local canvasNode, cx, cy = nodes.canvas()

local function scrollView(name, w, h)
  local view = nodes.rect(name, canvasNode, 0, 0, w, h)
  view:AddComponent("Image")
  view:AddComponent("RectMask2D")
  local _, contentRt = nodes.rect("Content", view, 0, 0, w, h)
  local scroll = view:AddComponent("ScrollRect")
  scroll.content = contentRt
  scroll.horizontal = false
  return view, scroll
end

local function row(w, h)
  local node = nodes.rect("Row", canvasNode, 0, 0, w, h)
  node:AddComponent("Image")
  local label = nodes.rect("Label", node, 0, 0, w, h)
  label:GetComponent("RectTransform"):Stretch()
  label:AddComponent("Text").fontSize = 14
  node:SetActive(false)
  return node
end

-- A quick upward swipe of dy pixels in four moves, which leaves the list flinging.
local function drag(dy)
  EventSystem.InjectPointerDown({x = cx, y = cy - dy / 2})
  WaitForFrames(1)
  for step = 1, 4 do
    EventSystem.InjectPointerMove({x = cx, y = cy - dy / 2 + dy * step / 4})
    WaitForFrames(1)
  end
  EventSystem.InjectPointerUp({x = cx, y = cy + dy / 2})
  WaitForFrames(1)
end

-- A log of 300 lines.
local logView = scrollView("Log", 300, 200)
local log = logView:AddComponent("TextListView")
log.item = row(300, 20)
log.spacing = 2
for i = 1, 300 do check.equal(log:AddLine("event " .. i), i - 1, "AddLine returns the index") end
check.equal(log.Count, 300, "every line is kept")
check.that(log.ShownCopies <= 10, "only the lines in view have copies, not " .. log.ShownCopies)
local first = log:ShownItem(0)
check.that(first ~= nil and first.Text.text == "event 1", "a copy's Text label shows its line")
check.that(log:DataAt(0).TextData == "event 1", "the data keeps the text")
check.that(log:DataAt(0).Height > 0, "and its measured height")
log:ScrollToIndex(150)
check.equal(log.ScrollPosition, log:ItemTop(150), "scrolled to a line")
check.equal(log:ShownItem(150).Text.text, "event 151", "which is shown")
local data = TextListViewData.New("added by hand", 30)
check.equal(log:Add(data), 300, "a data item of the script's own")
check.equal(log:Add(ListViewData.New(-3)), -1, "a negative height is refused")

-- A base list filled by the script, with a callback that fails for some items.
local listView = scrollView("List", 300, 200)
logView:SetActive(false)
local list = listView:AddComponent("ListView")
list.item = row(300, 24)
local filled = {}
list.onFillItem = function(index, item)
  if index % 9 == 4 then error("no portrait for row " .. index) end
  item:FindLabel().text = "row " .. index
  filled[index] = item.Index
end
for i = 1, 2000 do list:Add(ListViewData.New(20 + (i % 3) * 10)) end
check.that(filled[0] == 0, "the callback filled the first rows")

AppBehaviour.StartCorotuneGlobal(function()
  WaitForFrames(1)
  for _ = 1, 6 do
    drag(150)
    WaitForFrames(10)
  end
  check.that(list.ScrollPosition > 500, "the list kept scrolling past failing rows: " .. list.ScrollPosition)
  check.that(list.MadeCopies <= 12, "copies are reused: " .. list.MadeCopies)
  local shown = 0
  for i = 0, list.Count - 1 do
    local item = list:ShownItem(i)
    if item then
      shown = shown + 1
      check.equal(item.Index, i, "a copy knows its index")
      if i % 9 ~= 4 then check.equal(item:FindLabel().text, "row " .. i, "and shows its row") end
    end
  end
  check.that(shown > 0 and shown == list.ShownCopies, "the copies in view")

  -- A click on the row at the top of the view selects it.
  local picked
  list.onSelect = function(index) picked = index end
  list:ScrollToIndex(10)
  WaitForFrames(1)
  EventSystem.InjectClick({x = cx, y = cy + 100 - 5})
  WaitForFrames(2)
  check.equal(picked, 10, "onSelect heard the click")
  check.equal(list.SelectedIndex, 10, "the clicked row is selected")
  list:Remove(0)
  list:Insert(0, ListViewData.New(40))
  check.equal(list.Count, 2000, "remove and insert")
  list:Clear()
  check.equal(list.Count, 0, "cleared")
  check.equal(list.ShownCopies, 0, "no copy shown")
  check.done()
end)
