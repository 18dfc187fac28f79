-- The demo's world: a lit square with a wall across it, villagers walking
-- between waypoints on a navigation mesh baked from it, their footsteps, and
-- a knock when two of them bump into each other.
local world = {}

local WAYPOINTS = {
  { x = -7, y = 0, z = -6 }, { x = 7, y = 0, z = -6 }, { x = 7, y = 0, z = 6 }, { x = -7, y = 0, z = 6 },
}
local STEP_SECONDS = 0.4

local function clip(path)
  local request = vesk.Assets.LoadAsset(path, "AudioClip")
  return request.asset and request.asset.clip
end

local function lit(primitive, name, parent, color)
  local node = GameObject.CreatePrimitive(primitive)
  node.name = name
  node:SetParent(parent)
  node:GetComponent("MeshRenderer").material.color = color
  return node
end

local function buildLevel(parent)
  RenderSettings.ambientLight = { r = 0.3, g = 0.3, b = 0.35, a = 1 }
  local sun = GameObject.New("Sun")
  sun:SetParent(parent)
  sun.rotation = { x = 0.40, y = -0.2, z = 0.09, w = 0.89 }  -- from high on the left
  local light = sun:AddComponent("Light")
  light.type = LightType.Directional
  light.color = { r = 1, g = 0.95, b = 0.85, a = 1 }

  local level = GameObject.New("Level")
  level:SetParent(parent)
  local ground = lit(PrimitiveType.Plane, "Ground", level, { r = 0.55, g = 0.7, b = 0.45, a = 1 })
  ground.localScale = { x = 2, y = 1, z = 2 }
  local wall = lit(PrimitiveType.Cube, "Wall", level, { r = 0.8, g = 0.75, b = 0.65, a = 1 })
  wall.position = { x = 0, y = 1, z = 0 }
  wall.localScale = { x = 1, y = 2, z = 8 }
  local surface = level:AddComponent("NavMeshSurface")
  surface.buildOnStart = false
  surface:BuildNavMesh()  -- baked from the ground and the wall, now that they stand

  if Camera.main == nil then
    local eye = GameObject.New("Main Camera")
    eye:SetParent(parent)
    eye.tag = "MainCamera"
    eye.position = { x = 0, y = 14, z = -16 }
    eye.rotation = { x = 0.36, y = 0, z = 0, w = 0.93 }
    eye:AddComponent("Camera")
    eye:AddComponent("AudioListener")
  end
end

function world.Build()
  local root = GameObject.New("Village")
  buildLevel(root)
  local footstep, hit = clip("Assets/Sounds/footstep.wav"), clip("Assets/Sounds/hit.wav")
  local villagers = {}
  for i = 1, 3 do
    local v = lit(PrimitiveType.Cube, "Villager " .. i, root, { r = 0.3 + 0.3 * i, g = 0.4, b = 0.9 - 0.2 * i, a = 1 })
    v.localScale = { x = 0.6, y = 1.2, z = 0.6 }
    v.position = WAYPOINTS[i]
    local agent = v:AddComponent("NavMeshAgent")
    agent.speed = 2 + i * 0.5
    local voice = v:AddComponent("AudioSource")
    voice.spatialBlend = 1
    villagers[i] = { node = v, agent = agent, voice = voice, next = i % #WAYPOINTS + 1, stepIn = STEP_SECONDS }
  end
  LogUtils.Log("demo: world: {0} villagers walk on a navigation mesh; sounds {1}", #villagers,
    (footstep and hit) and "loaded" or "missing")

  AppBehaviour.StartCorotuneGlobal(function()
    local bumps = {}
    while true do
      local dt = Time.deltaTime
      for i, v in ipairs(villagers) do
        if not v.agent.hasPath then
          v.agent:SetDestination(WAYPOINTS[v.next])
          v.next = v.next % #WAYPOINTS + 1
        end
        v.stepIn = v.stepIn - dt
        if v.stepIn <= 0 and footstep then
          v.voice:PlayOneShot(footstep, 0.6)
          v.stepIn = STEP_SECONDS
        end
        for j = i + 1, #villagers do
          local o = villagers[j]
          local d = v.node.position
          local e = o.node.position
          local close = (d.x - e.x) ^ 2 + (d.z - e.z) ^ 2 < 1.44
          local key = i .. ":" .. j
          if close and not bumps[key] and hit then
            v.voice:PlayOneShot(hit, 1)
            LogUtils.Log("demo: world: {0} bumped into {1}", v.node.name, o.node.name)
          end
          bumps[key] = close
        end
      end
      coroutine.yield()
    end
  end)
  return root
end

return world
