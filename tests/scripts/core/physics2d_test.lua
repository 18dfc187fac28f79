-- 2D bodies, colliders, contact and trigger notices and ray casts from scripts.
local check = require("check")

local ground = GameObject.New("Ground")
local groundBox = ground:AddComponent("BoxCollider2D")
groundBox.size = { x = 20, y = 1 }  -- top at y = 0.5

local ball = GameObject.New("Ball")
ball.layer = 8
ball.position = { x = 0, y = 5, z = 0 }
local body = ball:AddComponent("Rigidbody2D")
local circle = ball:AddComponent("CircleCollider2D")
circle.radius = 0.5
check.that(circle.attachedRigidbody == body, "the collider rides the node's body")
check.that(body.mass > 0, "the circle gives the body mass")
local events = ball:AddComponent("Physics2DEvents")
local hits = {}
events.onCollisionEnter2D = function(c)
  hits[#hits + 1] = { other = c.gameObject.name, normal = c.normal, speed = c.relativeVelocity.y }
end

-- A trigger a floating body passes through (as in Box2D, kinematic and
-- static bodies do not touch each other, triggers included).
local gate = GameObject.New("Gate")
gate.position = { x = 6, y = 3, z = 0 }
local gateBox = gate:AddComponent("BoxCollider2D")
gateBox.isTrigger = true
local sweeper = GameObject.New("Sweeper")
sweeper.position = { x = 2, y = 3, z = 0 }
local sweeperBody = sweeper:AddComponent("Rigidbody2D")
sweeperBody.gravityScale = 0
sweeper:AddComponent("BoxCollider2D").size = { x = 0.5, y = 0.5 }
local gateEvents = gate:AddComponent("Physics2DEvents")
local triggerLog = {}
gateEvents.onTriggerEnter2D = function(other) triggerLog[#triggerLog + 1] = "enter " .. other.gameObject.name end
gateEvents.onTriggerExit2D = function(other) triggerLog[#triggerLog + 1] = "exit " .. other.gameObject.name end
local stays = 0
gateEvents.onTriggerStay2D = function() stays = stays + 1 end

-- Errors.
check.raises(function() body.bodyType = 5 end, "no body type 5", "an unknown body type")
local wedge = GameObject.New("Wedge"):AddComponent("PolygonCollider2D")
check.raises(function()
  wedge.points = { { x = 0, y = 0 }, { x = 2, y = 0 }, { x = 1, y = 0.2 }, { x = 2, y = 2 }, { x = 0, y = 2 } }
end, "convex", "a dented outline")
check.raises(function() wedge.points = { { x = 0, y = 0 }, { x = 1, y = 0 } } end, "3 to 8", "two points")
wedge.points = { { x = -10, y = 20 }, { x = -8, y = 20 }, { x = -9, y = 22 } }
check.equal(#wedge.points, 3, "a triangle")
check.that(Physics2D.OverlapPoint({ x = -9, y = 20.5 }) == wedge, "a point inside the triangle")
check.that(Physics2D.OverlapPoint({ x = -12, y = 20.5 }) == nil, "a point outside")

AppBehaviour.StartCorotuneGlobal(function()
  for _ = 1, 120 do
    sweeperBody:MovePosition({ x = sweeper.position.x + 0.1, y = 3 })
    WaitForFrames(1)
  end
  -- The ball fell and rests on the ground.
  check.that(math.abs(ball.position.y - 1) < 0.05, "the ball rests on the ground, at " .. ball.position.y)
  check.that(#hits >= 1 and hits[1].other == "Ground", "the landing was noticed")
  check.that(hits[1].normal.y > 0.9, "the normal points from the ground to the ball")
  check.that(hits[1].speed < -3, "it hit falling fast, at " .. hits[1].speed)
  check.equal(triggerLog[1], "enter Sweeper", "the sweeper entered the gate")
  check.equal(triggerLog[2], "exit Sweeper", "and left it")
  check.that(stays > 3, "it stayed a few steps inside")
  check.that(sweeper.position.x > 10, "the body moved where it was told, at " .. sweeper.position.x)

  local hit = Physics2D.Raycast({ x = 0, y = 10 }, { x = 0, y = -1 })
  check.that(hit ~= nil and hit.collider == circle, "a ray down hits the ball first")
  check.that(math.abs(hit.point.y - 1.5) < 0.05, "on its top, at " .. hit.point.y)
  check.that(math.abs(hit.distance - 8.5) < 0.05, "distance along the ray")
  local past = Physics2D.Raycast({ x = 0, y = 10 }, { x = 0, y = -1 }, 20, 1)  -- layer 0 only
  check.that(past ~= nil and past.collider == groundBox, "a layer mask skips the ball")
  check.that(Physics2D.Raycast({ x = 0, y = 10 }, { x = 0, y = 1 }) == nil, "nothing above")
  check.that(Physics2D.Raycast({ x = 0, y = 10 }, { x = 0, y = 0 }) == nil, "no direction, no hit")
  check.that(Physics2D.Raycast({ x = 0, y = 10 }, { x = 0, y = -1 }, 5) == nil, "too short to reach")

  -- Taking the ground away lets the ball fall again, and says so.
  local exits = 0
  events.onCollisionExit2D = function() exits = exits + 1 end
  GameObject.Destroy(ground)
  WaitForFrames(30)
  check.equal(exits, 1, "the ground's going ends the touch")
  check.that(ball.position.y < 0, "the ball falls through where the ground was")
  check.done()
end)
