-- The demo's little yard: a walker strolls through a shrine's trigger area and
-- bumps a porter out of its way, while the hero breathes and waves through
-- an animator controller. The relays pass it all to the callbacks below.
local physics = {}

local function text(name)
  local request = vesk.Assets.LoadAsset("Assets/Animations/" .. name, "TextAsset")
  local asset = request and request.asset
  if not asset then LogUtils.LogError("demo: {0} is missing from the bundles", name) end
  return asset and asset.text
end

local function animateHero(hero)
  local clips = {}
  for _, name in ipairs({ "hero_idle", "hero_wave" }) do
    local source = text(name .. ".anim")
    clips[name] = source and AnimationClip.Parse(source, name)
  end
  local source = text("hero.controller")
  local controller = source and AnimatorController.Parse(source, "hero", clips)
  if not controller then return nil end
  local events = hero:AddComponent("AnimaEventView")
  events.OnAnimaTriggerAction = function(what)
    physics.breaths = physics.breaths + 1
    if physics.breaths == 1 then LogUtils.Log("demo: the hero's clip event says '{0}'", what) end
  end
  events.OnAnimaStartAction = function(what) LogUtils.Log("demo: the hero starts to {0}", what) end
  events.OnEnterAnimaAction = function(state) LogUtils.Log("demo: the hero's animator enters {0}", state) end
  local animator = hero:AddComponent("Animator")
  animator.runtimeAnimatorController = controller
  return animator
end

-- Builds the yard from its template and starts the walk; `hero` may be nil.
function physics.Start(world, hero)
  physics.breaths = 0
  local prefab = vesk.Assets.LoadAsset("Assets/Prefabs/Yard.prefab", "GameObject").asset
  local yard = GameObjCreater.CreateGameObjWithParent(prefab, world)
  if not yard then
    LogUtils.LogError("demo: the yard template did not load")
    return
  end
  local walker, porter, shrine = yard:Find("Walker"), yard:Find("Porter"), yard:Find("Shrine")
  local animator = hero and animateHero(hero)

  local area = shrine:GetComponent("MonoTriggerView")
  area.OnEnterAction = function(other)
    LogUtils.Log("demo: {0} entered the shrine", other.gameObject.name)
    if animator then animator:SetTrigger("Greet") end  -- the hero greets visitors
  end
  area.OnExitAction = function(other)
    LogUtils.Log("demo: {0} left the shrine", other and other.gameObject.name or "something")
  end
  walker:GetComponent("MonoColliderView").OnEnterAction = function(contact)
    LogUtils.Log("demo: Walker bumped into {0}", contact.gameObject.name)
  end
  porter:GetComponent("MonoColliderView").OnEnterAction = function(contact)
    if contact.gameObject.name == "Walker" then LogUtils.Log("demo: Porter was pushed by Walker") end
  end

  -- The debugging window belongs to the editor profile.
  if Application.isEditor then GameObject.New("Debugger"):AddComponent("DebugFloatWindow") end

  AppBehaviour.StartCorotuneGlobal(function()
    local step = 0.05
    while not EngineObjExtention.IsNull(walker) do
      local p = walker.position
      if p.x > 7 or p.x < -7 then step = -step end  -- the walker turns at the yard's ends
      walker.position = { x = p.x + step, y = p.y, z = p.z }
      WaitForFrames(1)
    end
  end)
end

return physics
