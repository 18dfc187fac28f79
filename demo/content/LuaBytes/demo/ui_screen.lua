-- The demo's screen: a panel built from the template UI/DemoScreen.prefab,
-- with a button that opens a pop-up, a volume slider, a name field and a
-- scroll list of the camp's supplies.
local M = {}

local SPRITES = {"panel.png", "button.png", "slot.png", "emblem.png"}
local SUPPLIES = {"面包 Bread", "苹果 Apple", "火把 Torch", "绳索 Rope", "草药 Herbs", "铁矿 Iron ore",
  "木材 Timber", "皮革 Leather", "清水 Water", "箭矢 Arrows", "盾牌 Shield", "地图 Map"}

local function find(root, path)
  local node = root:Find(path)
  if not node then LogUtils.LogError("demo: the screen has no '{0}'", path) end
  return node
end

local function addEntry(content, index)
  local entry = GameObject.New("Entry " .. index)
  entry:SetParent(content, false)
  local rt = entry:AddComponent("RectTransform")
  rt.sizeDelta = {x = 0, y = 36}
  local back = entry:AddComponent("Image")
  back.color = index % 2 == 0 and {r = 0.22, g = 0.25, b = 0.36, a = 1} or {r = 0.17, g = 0.19, b = 0.28, a = 1}
  local label = GameObject.New("Label")
  label:SetParent(entry, false)
  label:AddComponent("RectTransform"):Stretch()
  local text = label:AddComponent("Text")
  text.text = string.format("%02d  %s ×%d", index, SUPPLIES[(index - 1) % #SUPPLIES + 1], (index * 7) % 20 + 1)
  text.fontSize = 18
  text.alignment = TextAnchor.MiddleLeft
  text.raycastTarget = false
end

-- Builds the screen; returns its root node, or nil when the content lacks it.
function M.Show()
  for _, name in ipairs(SPRITES) do
    local request = vesk.Assets.LoadAsset("Assets/UI/Sprites/" .. name, "Texture2D")
    local texture = request.asset and request.asset.texture
    if texture then UIResources.AddTexture("UI/Sprites/" .. name, texture) end
  end
  local prefab = vesk.Assets.LoadAsset("Assets/UI/DemoScreen.prefab", "GameObject").asset
  local screen = prefab and GameObjCreater.CreateGameObjWithParent(prefab, nil)
  if not screen then
    LogUtils.LogError("demo: no UI/DemoScreen.prefab in the content")
    return nil
  end
  local popup = find(screen, "Popup")
  find(screen, "Panel/OpenButton"):GetComponent("Button").onClick:AddListener(function()
    popup:SetActive(true)
    TweenUtils.TweenOpen(popup)
  end)
  find(screen, "Popup/CloseButton"):GetComponent("Button").onClick:AddListener(function()
    TweenUtils.TweenClose(popup, function() popup:SetActive(false) end)
  end)

  local volumeLabel = find(screen, "Panel/VolumeLabel"):GetComponent("Text")
  find(screen, "Panel/Volume"):GetComponent("Slider").onValueChanged:AddListener(function(v)
    volumeLabel.text = string.format("音量 Volume: %d%%", math.floor(v * 100 + 0.5))
  end)
  local greeting = find(screen, "Panel/Greeting"):GetComponent("Text")
  find(screen, "Panel/NameField"):GetComponent("InputField").onEndEdit:AddListener(function(name)
    if name ~= "" then greeting.text = "欢迎，" .. name .. "！\nWelcome, " .. name .. "!" end
  end)

  local content = find(screen, "Panel/List/Viewport/Content")
  for i = 1, 36 do addEntry(content, i) end
  LogUtils.Log("demo: the camp screen is up with {0} supplies", content.childCount)
  return screen
end

return M
