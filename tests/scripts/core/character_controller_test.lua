-- A character controller walked by a script, and a tween along waypoints.
local check = require("check")

local ground = GameObject.New("Ground")
local box = ground:AddComponent("BoxCollider")
box.size = { x = 20, y = 1, z = 20 }

local hero = GameObject.New("Hero")
hero.transform.position = { x = 0, y = 2, z = 0 }
local cc = hero:AddComponent("CharacterController")
check.equal(cc.isGrounded, false, "in the air at first")
local hits = 0
cc.OnControllerColliderHit = function(hit)
  hits = hits + 1
  check.that(hit.gameObject == ground, "it runs into the ground")
end
check.raises(function() cc:Move("up") end, "CharacterController.Move")

local mover = GameObject.New("Mover")
mover.transform.position = { x = 0, y = 0, z = 0 }
local path = Tweens.Path(mover, { { x = 1, y = 0, z = 0 }, { x = 1, y = 0, z = 1 } }, 0.5, PathType.Linear)
check.that(path ~= nil, "a path tween")
check.equal(Tweens.Path(mover, {}, 1), nil, "no waypoints, no tween")

local frame = 0
function Update()
  frame = frame + 1
  if frame < 60 then
    cc:SimpleMove({ x = 1, y = 0, z = 0 })
  elseif frame == 60 then
    check.that(cc.isGrounded, "standing after the fall")
    check.that(hits > 0, "the hit was heard")
    local p = hero.transform.position
    check.that(p.x > 0.5, "walked while falling")
    check.that(math.abs(p.y - 1.5) < 0.2, "stands on the ground's top")
    local flags = cc:Move({ x = 0, y = -0.1, z = 0 })
    check.equal(flags, CollisionFlags.Below, "touching below")
    local m = mover.transform.position
    check.that(math.abs(m.x - 1) < 1e-3 and math.abs(m.z - 1) < 1e-3, "the path ends on its last waypoint")
    check.done()
  end
end
