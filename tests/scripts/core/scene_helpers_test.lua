-- Screenshots, the shake detector, range drawing and the transform helpers
-- as scripts use them, with frames running.
local check = require("check")

-- Transform helpers.
local a, b = GameObject.New("A"), GameObject.New("B")
a.transform.position = { x = 0, y = 0, z = 0 }
b.transform.position = { x = 3, y = 4, z = 0 }
check.equal(VectorUtils.TransDistance(a.transform, b.transform), 5, "distance of world positions")
a.transform.position = { x = 0, y = 7, z = 0 }
VectorUtils.LookAtNoZ(a.transform, { x = 5, y = -20, z = 0 })
local f = a.transform.forward
check.that(math.abs(f.x - 1) < 1e-4 and math.abs(f.y) < 1e-4, "turned to face +x about the vertical only")
check.raises(function() VectorUtils.TransDistance(nil, b.transform) end, "VectorUtils.TransDistance")

-- Range drawing puts a mesh renderer on the object.
local ground = GameObject.New("Range")
RangeDrawHelper.DrawSectorSolid(a.transform, { x = 0, y = 0, z = 0 }, 90, 2, ground)
check.that(ground:GetComponent("MeshRenderer") ~= nil, "a mesh renderer was added")
RangeDrawHelper.DrawCircleSolid(a.transform, { x = 0, y = 0, z = 0 }, 1, ground)
RangeDrawHelper.DrawRectangleSolid(a.transform, { x = 0, y = 0, z = 0 }, 3, 2, ground)
check.raises(function() RangeDrawHelper.DrawCircleSolid(a.transform, { x = 0, y = 0, z = 0 }, 1, nil) end,
  "RangeDrawHelper.DrawCircleSolid")

-- Shake: the desktop stand-in for the sensor is Input.acceleration.
local shake = ground:AddComponent("PhoneShake")
local shaken, readings = 0, 0
shake.OnShaked = function() shaken = shaken + 1 end
shake.OnShakeVec = function(v) readings = readings + 1 end
Input.acceleration = { x = 0, y = 0, z = -1 }
shake:StartListenShake(1.5)

local folder = os.getenv("TMPDIR") or "/tmp"
local shot = folder .. "/bc-scene-helpers-" .. tostring(os.time()) .. ".png"
local frame = 0
function Update()
  frame = frame + 1
  if frame == 3 then Input.acceleration = { x = 2.5, y = 0, z = -1 } end
  if frame == 6 then
    check.equal(shaken, 1, "one shake")
    check.that(readings >= 3, "a reading per frame")
    check.equal(CameraUtil.CaptureScreenToFile(folder .. "/no/such/folder/x.png"), false, "a missing folder fails")
    CameraUtil.CaptureScreenToFileAsyns(shot, function()
      local file = io.open(shot, "rb")
      check.that(file ~= nil, "the screenshot was written before the callback")
      check.equal(file:read(4), "\137PNG", "a PNG file")
      file:close()
      os.remove(shot)
      check.done()
    end)
  end
  if frame > 30 then check.fail("the capture callback never came") end
end
