-- Relays of contacts, triggers, life-cycle steps and animation to script
-- callbacks, in a real scene stepped by the player.
local check = require("check")

local function body(name, pos, kinematic)
  local n = GameObject.New(name)
  n.position = pos
  local rb = n:AddComponent("Rigidbody")
  rb.isKinematic = kinematic or false
  n:AddComponent("SphereCollider")
  return n
end

-- A ball falls onto the ground: one enter, a stay per step, the other object named.
local ground = GameObject.New("Ground")
ground:AddComponent("BoxCollider").size = { x = 10, y = 1, z = 10 }
local ball = body("Ball", { x = 0, y = 1.5, z = 0 })
local enters, exits, stays, otherName = 0, 0, 0, nil
local view = ball:AddComponent("MonoColliderView")
view.OnEnterAction = function(c) enters = enters + 1; otherName = c.gameObject.name end
view.OnExitAction = function() exits = exits + 1 end
ball:AddComponent("MonoColliderStayView").OnStayAction = function(c)
  stays = stays + 1
  check.that(c.contactCount > 0, "a stay carries contact points")
end
ball:AddComponent("MonoColliderView")  -- no callbacks: notices are ignored

-- A kinematic walker crosses a trigger area.
local area = GameObject.New("Area")
area.position = { x = 20, y = 0, z = 0 }
local areaBox = area:AddComponent("BoxCollider")
areaBox.isTrigger = true
areaBox.size = { x = 2, y = 2, z = 2 }
local tEnter, tExit, tStay, visitor = 0, 0, 0, nil
local tv = area:AddComponent("MonoTriggerView")
tv.OnEnterAction = function(other) tEnter = tEnter + 1; visitor = other.gameObject.name end
tv.OnExitAction = function() tExit = tExit + 1 end
area:AddComponent("MonoTriggerStayView").OnStayAction = function() tStay = tStay + 1 end
local walker = body("Walker", { x = 17, y = 0, z = 0 }, true)

-- Separated layers never meet.
Physics.IgnoreLayerCollision(8, 9)
check.that(Physics.GetIgnoreLayerCollision(9, 8), "the matrix is symmetric")
local ghostGround = GameObject.New("GhostGround")
ghostGround.position = { x = 40, y = 0, z = 0 }
ghostGround.layer = 9
ghostGround:AddComponent("BoxCollider").size = { x = 4, y = 1, z = 4 }
local ghost = body("Ghost", { x = 40, y = 1.5, z = 0 })
ghost.layer = 8
local ghostHits = 0
ghost:AddComponent("MonoColliderView").OnEnterAction = function() ghostHits = ghostHits + 1 end

-- Life-cycle relay and the release of script closures on destruction.
local life = {}
local lifeNode = GameObject.New("Life")
local dv = lifeNode:AddComponent("MonoDelegateView")
dv.OnStartAction = function() life[#life + 1] = "start" end
dv.OnDisableAction = function() life[#life + 1] = "disable" end
dv.OnDestroyAction = function() life[#life + 1] = "destroy" end
local held = setmetatable({}, { __mode = "v" })
do
  local closure = function() end
  held[1] = closure
  view.OnExitAction = closure  -- replaced: the first exit handler goes here too
  view.OnExitAction = function() exits = exits + 1 end
  local relayNode = GameObject.New("Relays")
  local rv = relayNode:AddComponent("MonoTriggerView")
  local keep = function() end
  held[2] = keep
  rv.OnEnterAction = keep
  rv.OnExitAction = keep
  local ev = relayNode:AddComponent("AnimaEventView")
  ev.OnAnimaTriggerAction = keep
  GameObject.Destroy(relayNode)
end

-- The footprint markers.
local marker = GameObject.New("Marker")
marker.position = { x = 10, y = 0, z = 4 }
local po = marker:AddComponent("PhysicsObject")
po.RectWidth, po.RectHeight = 2, 6
check.equal(po.Xmin, 9, "Xmin")
check.equal(po.Ymin, 1, "Ymin (the ground plane's z)")
local ps = marker:AddComponent("PhysicsScene")
ps.RectWidth, ps.RectHeight = 20, 10
check.equal(ps.Xmin, 0, "scene Xmin")
check.equal(ps.Ymin, -1, "scene Ymin")

-- An animated node: a clip event and the state listener's messages reach AnimaEventView.
local bob = AnimationClip.Parse([==[{"length": 1, "loop": true,
  "curves": [{"property": "localPosition.y", "keys": [[0, 0, 1, 1], [1, 1, 1, 1]]}],
  "events": [{"time": 0.5, "function": "OnAnimaTrigger", "parameter": "step"}]}]==], "bob")
local wave = AnimationClip.Parse([[{"length": 1, "events": [{"time": 0, "function": "OnAnimaStart", "parameter": "wave"}]}]], "wave")
local controller = AnimatorController.Parse([[{
  "parameters": [{"name": "Wave", "type": "Trigger"}],
  "states": [
    {"name": "Idle", "clip": "bob", "behaviours": [{"type": "AnimaStateListener", "fields": {"StateName": "Idle"}}],
     "transitions": [{"to": "Wave", "duration": 0.1, "conditions": [{"parameter": "Wave", "mode": "If"}]}]},
    {"name": "Wave", "clip": "wave", "behaviours": [{"type": "AnimaStateListener", "fields": {"StateName": "Wave"}}]}]}]],
  "hero", { bob = bob, wave = wave })
check.that(controller ~= nil, "the controller reads")
local hero = GameObject.New("Hero")
local heard = {}
local events = hero:AddComponent("AnimaEventView")
events.OnAnimaTriggerAction = function(text) heard[#heard + 1] = "trigger " .. text end
events.OnAnimaStartAction = function(text) heard[#heard + 1] = "start " .. text end
events.OnEnterAnimaAction = function(state) heard[#heard + 1] = "enter " .. state end
events.OnExitAnimaAction = function(state) heard[#heard + 1] = "exit " .. state end
local animator = hero:AddComponent("Animator")
animator.runtimeAnimatorController = controller
check.equal(animator:GetCurrentAnimatorStateInfo().name, "Idle", "the default state")

AppBehaviour.StartCorotuneGlobal(function()
  for _ = 1, 90 do
    walker.position = { x = walker.position.x + 0.1, y = 0, z = 0 }
    WaitForFrames(1)
  end
  check.equal(enters, 1, "one contact enter")
  check.equal(otherName, "Ground", "the contact names the other object")
  check.that(stays > 30, "stays while resting: " .. stays)
  check.equal(exits, 0, "no exit while resting")
  check.equal(tEnter, 1, "one trigger enter")
  check.equal(tExit, 1, "one trigger exit")
  check.equal(visitor, "Walker", "the trigger names the visitor")
  check.that(tStay > 5, "trigger stays")
  check.equal(ghostHits, 0, "separated layers raise nothing")
  check.that(ghost.position.y < 0, "and pass through each other")
  check.equal(heard[1], "enter Idle", "the listener's enter message")
  check.equal(heard[2], "trigger step", "the clip event at half a second, with its text")

  ball.position = { x = 0, y = 8, z = 0 }  -- lifted
  WaitForFrames(2)
  check.equal(exits, 1, "lifted: one exit")

  animator:SetTrigger("Wave")
  WaitForFrames(1)
  check.that(animator:IsInTransition(), "cross-fading")
  WaitForFrames(8)
  check.that(animator:GetCurrentAnimatorStateInfo():IsName("Wave"), "the trigger's transition")
  local text = table.concat(heard, ",")
  check.that(string.find(text, "exit Idle,enter Wave,start wave", 1, true), "exit, then enter, then the new clip: " .. text)

  lifeNode:SetActive(false)
  GameObject.Destroy(lifeNode)
  WaitForFrames(2)
  check.equal(table.concat(life, ","), "start,disable,destroy", "life-cycle relays")
  collectgarbage()
  collectgarbage()
  check.that(held[1] == nil, "a replaced callback is released")
  check.that(held[2] == nil, "a destroyed relay's callbacks are released")

  local hit = Physics.Raycast({ x = 0, y = 5, z = 0 }, { x = 0, y = -1, z = 0 })
  check.that(hit ~= nil and hit.transform.name == "Ground", "the ray meets the ground")
  check.equal(Physics.Raycast({ x = 0, y = 5, z = 30 }, { x = 0, y = -1, z = 0 }), nil, "nothing away from the scene")
  check.done()
end)
