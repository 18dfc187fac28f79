-- Handles to scene objects: identity, destruction, IsNull.
local check = require("check")

local node = GameObject.New("probe")
check.equal(node.name, "probe", "name")
check.that(node == GameObject.Find("probe"), "the same object compares equal")
check.that(not EngineObjExtention.IsNull(node), "a live object is not null")
check.that(EngineObjExtention.IsNull(nil), "nil is null")

local child = GameObject.New("child")
child:SetParent(node)
check.equal(node.childCount, 1, "child count")
check.that(node:GetChild(0) == child, "the child handle")
node.position = { x = 1, y = 2, z = 3 }
check.equal(child.transform.position.y, 2, "a child follows its parent")

GameObject.Destroy(node)
check.that(not EngineObjExtention.IsNull(node), "destruction waits for the end of the frame")

AppBehaviour.StartCorotuneGlobal(function()
  WaitForFrames(2)  -- past the end of the frame in which Destroy was called
  check.that(EngineObjExtention.IsNull(node), "destroyed object reads null")
  check.that(EngineObjExtention.IsNull(child), "its children went with it")
  check.raises(function() return node.name end, "destroyed", "member access on a destroyed object")
  check.raises(function() node:SetActive(true) end, "destroyed", "method call on a destroyed object")
  check.that(tostring(node) == "null", "a destroyed object prints as null")
  check.done()
end)
