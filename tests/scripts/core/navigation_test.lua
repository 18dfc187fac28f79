-- Baking a navigation mesh from scene geometry, path queries, and an agent
-- walking around a wall to its destination.
local check = require("check")

local level = GameObject.New("Level")
local ground = GameObject.CreatePrimitive(PrimitiveType.Plane)
ground:SetParent(level)
ground.localScale = { x = 2, y = 1, z = 2 }  -- 20 x 20
local wall = GameObject.CreatePrimitive(PrimitiveType.Cube)
wall:SetParent(level)
wall.position = { x = 0, y = 1, z = 0 }
wall.localScale = { x = 1, y = 2, z = 8 }  -- from z = -4 to 4
local surface = level:AddComponent("NavMeshSurface")
surface.buildOnStart = false

local path = NavMeshPath.New()
check.that(not NavMesh.CalculatePath({ x = -3, y = 0, z = 0 }, { x = 3, y = 0, z = 0 }, NavMesh.AllAreas, path),
  "no path before anything is baked")
check.equal(path.status, NavMeshPathStatus.PathInvalid, "and the path says so")

local empty = GameObject.New("Empty"):AddComponent("NavMeshSurface")
check.raises(function() empty:BuildNavMesh() end, "no geometry", "a surface over nothing")
surface:BuildNavMesh()
check.that(surface.built, "baked")

check.that(NavMesh.CalculatePath({ x = -3, y = 0, z = 0 }, { x = 3, y = 0, z = 0 }, NavMesh.AllAreas, path),
  "a path around the wall")
check.equal(path.status, NavMeshPathStatus.PathComplete, "complete")
local corners = path.corners
check.that(#corners >= 3, "it turns at the wall's end, " .. #corners .. " corners")
check.that(path:GetLength() > 9, "longer than the straight line, " .. path:GetLength())
for _, c in ipairs(corners) do
  check.that(math.abs(c.x) > 0.5 or math.abs(c.z) > 4, "no corner inside the wall: " .. c.x .. ", " .. c.z)
end
check.that(not NavMesh.CalculatePath({ x = -3, y = 0, z = 0 }, { x = 60, y = 0, z = 60 }, NavMesh.AllAreas, path),
  "no path to a point off the mesh")

local onMesh = NavMesh.SamplePosition({ x = 2, y = 3, z = 2 }, 5)
check.that(onMesh ~= nil and math.abs(onMesh.y) < 0.3, "the nearest point on the mesh is on the ground")
check.that(NavMesh.SamplePosition({ x = 40, y = 0, z = 40 }, 2) == nil, "nothing near a far point")
local ray = NavMesh.Raycast({ x = -3, y = 0, z = 0 }, { x = 3, y = 0, z = 0 })
check.that(ray.hit and ray.position.x < -0.9, "the wall stops a ray along the mesh at " .. ray.position.x)
check.that(not NavMesh.Raycast({ x = -3, y = 0, z = 6 }, { x = 3, y = 0, z = 6 }).hit, "past the wall's end it is clear")

-- The mesh is all area 0 ("Walkable"): a mask with bit 0 finds it, a mask without finds nothing.
local walkableOnly, notWalkable = 1, 2
check.that(NavMesh.CalculatePath({ x = -3, y = 0, z = 0 }, { x = 3, y = 0, z = 0 }, walkableOnly, path),
  "a mask with the walkable area finds the path")
check.that(not NavMesh.CalculatePath({ x = -3, y = 0, z = 0 }, { x = 3, y = 0, z = 0 }, notWalkable, path),
  "a mask without it finds none")
check.that(NavMesh.SamplePosition({ x = 2, y = 3, z = 2 }, 5, walkableOnly) ~= nil, "sampling the walkable area")
check.that(NavMesh.SamplePosition({ x = 2, y = 3, z = 2 }, 5, notWalkable) == nil, "sampling other areas finds nothing")
check.that(NavMesh.Raycast({ x = -3, y = 0, z = 6 }, { x = 3, y = 0, z = 6 }, notWalkable).hit,
  "a ray cannot start on an area outside its mask")

local walker = GameObject.New("Walker")
walker.position = { x = -3, y = 0, z = 0 }
local agent = walker:AddComponent("NavMeshAgent")
agent.speed = 6
agent.acceleration = 30
check.that(agent.isOnNavMesh, "the agent stands on the mesh")
check.that(not agent:SetDestination({ x = 70, y = 0, z = 0 }), "a destination off the mesh is refused")
check.that(agent:SetDestination({ x = 3, y = 0, z = 0 }), "a destination beyond the wall")
check.that(agent.hasPath and agent.pathStatus == NavMeshPathStatus.PathComplete, "with a complete path")
local start = agent.remainingDistance
check.raises(function() agent.obstacleAvoidanceType = 9 end, "no obstacle avoidance type 9", "unknown avoidance")

local lost = GameObject.New("Lost")
lost.position = { x = 80, y = 0, z = 80 }
local lostAgent = lost:AddComponent("NavMeshAgent")
check.that(not lostAgent.isOnNavMesh, "an agent far from the mesh is not on it")
check.that(not lostAgent:SetDestination({ x = 0, y = 0, z = 6 }), "and cannot go anywhere")

AppBehaviour.StartCorotuneGlobal(function()
  WaitForFrames(30)
  check.that(agent.remainingDistance < start, "walking shortens the way left")
  check.that(agent.velocity.x ~= 0 or agent.velocity.z ~= 0, "it moves")
  for _ = 1, 400 do
    if not agent.hasPath then break end
    WaitForFrames(1)
  end
  check.that(not agent.hasPath, "it arrived")
  local p = walker.position
  check.that(math.abs(p.x - 3) < 0.2 and math.abs(p.z) < 0.2, "at the destination: " .. p.x .. ", " .. p.z)
  check.done()
end)
