-- The demo game's entry: the player calls Main once the scripts are loaded.
local login = require("game.login")
local hud = require("demo.hud")
local uiScreen = require("demo.ui_screen")
local yard = require("demo.physics")
local village = require("demo.world")
local lists = require("demo.lists")
local effects = require("demo.effects")

local frames = 0

function Main()
  LogUtils.Log("demo: Main on {0} in frame {1}, content in {2}", Application.platform, Time.frameCount,
    Application.persistentDataPath)
  -- A texture from the content bundles, as a sprite.
  local request = vesk.Assets.LoadAsset("Assets/Textures/badge.png", "Texture2D")
  local texture = request.asset and request.asset.texture
  local badge = AltasUtils.CreateSpriteFromTexture(texture)
  if badge then LogUtils.Log("demo: badge sprite {0}x{1}", badge.width, badge.height) end
  -- A character made from a node template in the bundles.
  local world = GameObject.New("World")
  local prefab = vesk.Assets.LoadAsset("Assets/Prefabs/Hero.prefab", "GameObject").asset
  local hero = GameObjCreater.CreateGameObjWithParent(prefab, world)
  if hero then
    local params = hero:GetComponent("ParamSet")
    LogUtils.Log("demo: {0} the {1} of level {2} stands in the world", hero.name, params:Get("class"), params:Get("level"))
  end
  hud.Start(world)
  require("demo.widgets").Attach(uiScreen.Show())
  lists.Show()  -- bag, pager and charts along the right edge
  require("demo.richtext").Show()  -- a rich line with a sprite, an emoticon and a link
  yard.Start(world, hero)
  village.Build()  -- lights, sounds and villagers walking on a navigation mesh
  effects.Start(world)  -- the main character's skill range and sparks
  -- The start screens may go: the game is ready to be played.
  AppMgr.OnGameInited()
  local server = os.getenv("BC_GAME_SERVER")
  if server and server ~= "" then
    login.Start(server)
  else
    LogUtils.Log("demo: no game server given (bramblecrest --server HOST:PORT); playing offline")
  end
end

function Update(deltaTime, unscaledDeltaTime)
  frames = frames + 1
  hud.Update(deltaTime)
  effects.Update()
  if frames % 120 == 0 then LogUtils.Log("demo: alive, {0} frames", frames) end
end
