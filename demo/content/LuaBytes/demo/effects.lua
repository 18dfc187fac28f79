-- The main character's effects: the reach of a skill drawn on the ground
-- around them, and a small fountain of sparks over their head.
local M = {}

local hero, range, frames = nil, nil, 0
-- Redrawing the range builds a new mesh; every few frames is enough to follow a walk.
local REDRAW_FRAMES = 6

local function Sparks(parent)
  local node = GameObject.New("Sparks")
  -- Placed in world units: the character's node may be scaled.
  local p = parent.position
  node.position = { x = p.x, y = p.y + 1.6, z = p.z }
  node:SetParent(parent, true)
  local ps = node:AddComponent("ParticleSystem")
  ps.startLifetime = 0.9
  ps.startSpeed = 1.4
  ps.startSize = 0.14
  ps.gravityModifier = 0.25
  ps.shapeAngle = 30
  ps.startColor = { r = 255, g = 214, b = 96, a = 255 }
  ps.emission.rateOverTime = 14
  ps.emission:AddBurst(0, 8)
  node:AddComponent("ParticleSystemRenderer").sortingOrder = 2
end

function M.Start(world)
  hero = world:Find("HudStage/Hero")
  if not hero then
    LogUtils.LogWarning("demo: no main character for the skill range")
    return
  end
  range = GameObject.New("SkillRange")
  Sparks(hero)
  LogUtils.Log("demo: the main character shows a skill range and sparks")
end

function M.Update()
  if not hero or EngineObjExtention.IsNull(hero) then return end
  frames = frames + 1
  if frames % REDRAW_FRAMES ~= 1 then return end
  local p = hero.position
  RangeDrawHelper.DrawSectorSolid(hero, { x = p.x, y = 0.03, z = p.z }, 100, 2.2, range)
end

return M
