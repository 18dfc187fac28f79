-- The demo's overhead HUD: a few characters walk about a meadow, each with a
-- title of several lines (a health bar, a name with a prestige title and a
-- flag, a guild, an icon line). The hero's title is the main player's.
local M = {}

local walkers = {}
local clock = 0
local nextHit = 0.5
local nextTalk = 1.0
-- "[6#n]" shows emoticon n of the HUD art's animation table (HudAtlas/animations.txt):
-- 1 smile, 2 laughing, 3 fuming, 4 heart.
local lines = { "Well met, traveller! [6#1]", "[ffe080]荆棘之冠[-] rides at dawn. [6#4]", "Has anyone seen my [5#icon_gem]? [6#3]",
  "The road north is closed; take the bridge by the mill.", "休息一下吧。[6#2]", "哈哈, that was close! [6#2]" }

-- Number types of the settings template.
local EXP_ADD, MONEY_ADD, HP_HURT, CT_ATTACK, RECOVER_HP = 0, 2, 4, 7, 10

local function Colour(r, g, b)
  return { r = r / 255, g = g / 255, b = b / 255, a = 1 }
end

-- A style: a vertical gradient from `top` to `bottom`.
local function Style(top, bottom, align, effect)
  local s = HudTitleAttribute.New()
  s.clrLeftUp, s.clrRightUp = top, top
  s.clrLeftDown, s.clrRightDown = bottom or top, bottom or top
  s.AlignType = align or HUDAlignType.align_center
  s.Style = effect or HudTitleAttribute.Effect.Shadow
  s.clrShadow = { r = 0, g = 0, b = 0, a = 210 }
  s.OffsetX, s.OffsetY = 1, 1
  s.CharGap, s.LineGap, s.Height = 1, 2, 14
  return s
end

local styles = {}

local function BuildTitle(node, who)
  local id = who.main and HUDSystem.CreateMainTitle(node, 0.1) or HUDSystem.CreateTitle(node, 0.1)
  -- Lines stack upward from the anchor: the bar is the lowest.
  who.bar = HUDSystem.PushProgressBarIntoTitle(id, 84, 12, "bar_bg", 80, 8, who.barSprite, styles.bar, true)
  HUDSystem.PushTextIntoTitle(id, who.prestige, styles.prestige, false)
  HUDSystem.PushIconIntoTitle(id, who.flag, styles.flag, false)
  HUDSystem.PushTextIntoTitle(id, who.name, who.main and styles.mainName or styles.name, true)
  HUDSystem.PushTextIntoTitle(id, who.guild, styles.guild, true)
  HUDSystem.PushIconIntoTitle(id, who.icon, styles.icon, true)
  return id
end

function M.Start(world)
  HUDSystem.Init("Assets/Prefabs/HudSetting.prefab", "Assets/Prefabs/HudFont.prefab")
  styles.bar = Style(Colour(255, 255, 255), nil, nil, HudTitleAttribute.Effect.None)
  styles.bar.LineGap = 3
  styles.name = Style(Colour(255, 251, 232), Colour(255, 216, 112), nil, HudTitleAttribute.Effect.Outline)
  styles.mainName = Style(Colour(176, 255, 176), Colour(48, 192, 64), nil, HudTitleAttribute.Effect.Outline)
  styles.prestige = Style(Colour(255, 233, 160), Colour(224, 160, 32), HUDAlignType.align_left)
  styles.prestige.CharGap = 2
  styles.flag = Style(Colour(255, 255, 255), nil, HUDAlignType.align_right, HudTitleAttribute.Effect.None)
  styles.flag.CharGap = 2
  styles.guild = Style(Colour(168, 216, 255), Colour(106, 168, 232))
  styles.icon = Style(Colour(255, 255, 255), nil, nil, HudTitleAttribute.Effect.None)

  local prefab = vesk.Assets.LoadAsset("Assets/Prefabs/HudStage.prefab", "GameObject").asset
  local stage = GameObjCreater.CreateGameObjWithParent(prefab, world)
  if not stage then
    LogUtils.LogError("demo: the HUD stage did not load")
    return
  end
  local cast = {
    { node = "Aldric", name = "Aldric", prestige = "[ffe080]守护者[-]", flag = "flag_team", guild = "<荆棘之冠>",
      icon = "icon_shield", barSprite = "bar_red", speed = 0.6, radius = 2.0 },
    { node = "Brynn", name = "Brynn", prestige = "猎手", flag = "flag_pk", guild = "<Ashen Vale>",
      icon = "icon_star", barSprite = "bar_red", speed = -0.45, radius = 1.6 },
    { node = "Corvin", name = "Corvin", prestige = "贤者", flag = "flag_npc", guild = "<星辰学院>",
      icon = "icon_gem", barSprite = "bar_blue", speed = 0.3, radius = 2.6 },
    { node = "Dagny", name = "[ff9080]Dagny[-]", prestige = "游侠", flag = "flag_team", guild = "<Ashen Vale>",
      icon = "icon_star", barSprite = "bar_red", speed = -0.7, radius = 1.2 },
    { node = "Hero", name = "Hero", prestige = "[ffe080]英雄[-]", flag = "flag_team", guild = "<荆棘之冠>",
      icon = "icon_crown", barSprite = "bar_green", speed = 0.25, radius = 0.8, main = true },
  }
  for i, who in ipairs(cast) do
    local node = stage:Find(who.node)
    if node then
      who.nodeRef = node
      who.home = node.position
      who.phase = i * 1.3
      who.title = BuildTitle(node, who)
      walkers[#walkers + 1] = who
    end
  end
  LogUtils.Log("demo: {0} characters walk with overhead titles", #walkers)
end

function M.Update(deltaTime)
  clock = clock + deltaTime
  for _, who in ipairs(walkers) do
    local a = who.phase + clock * who.speed
    local home = who.home
    who.nodeRef.position = { x = home.x + math.cos(a) * who.radius, y = home.y, z = home.z + math.sin(a) * who.radius * 0.6 }
    -- Health rises and falls over a few seconds.
    HUDSystem.SetBarProgress(who.title, who.bar, 0.55 + 0.45 * math.sin(clock * 0.8 + who.phase))
  end
  -- Someone speaks up every few seconds.
  if clock >= nextTalk and #walkers > 0 then
    nextTalk = clock + 2.5
    local who = walkers[math.random(#walkers)]
    HUDSystem.ShowTalk(who.nodeRef, lines[math.random(#lines)], 2.9, 3, 0)
  end
  -- Now and then someone is hit, hit hard, or healed.
  if clock >= nextHit and #walkers > 0 then
    nextHit = clock + 0.6
    local who = walkers[math.random(#walkers)]
    local roll = math.random(10)
    if roll <= 5 then
      HUDSystem.AddHudNumber(who.nodeRef, HP_HURT, true, -math.random(20, 400), false, false, true)
    elseif roll <= 7 then
      HUDSystem.AddHudNumber(who.nodeRef, CT_ATTACK, true, math.random(800, 2500), true, false, true)
    elseif roll <= 9 then
      HUDSystem.AddHudNumberStr(who.nodeRef, RECOVER_HP, tostring(math.random(50, 300)), true, false, false)
    else
      -- The hero gains experience over its head and money at the top right.
      local hero = walkers[#walkers]
      HUDSystem.AddHudNumber(hero.nodeRef, EXP_ADD, true, math.random(10, 90) * 5, false, true, false)
      HUDSystem.AddHudNumber(hero.nodeRef, MONEY_ADD, true, math.random(1, 40) * 25, false, true, false)
    end
  end
end

return M
