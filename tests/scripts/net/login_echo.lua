-- A script-built request to the game server over the socket, and its answer
-- read field by field in OnGetMsg. The fixture starts bcserver and passes its
-- port in BC_NET_PORT.
local function fail(message)
  print("SCRIPT FAILED: " .. tostring(message) .. "\n" .. debug.traceback())
  os.exit(1)
end

local function equal(actual, expected, what)
  if actual ~= expected then
    fail(what .. ": expected " .. tostring(expected) .. ", got " .. tostring(actual))
  end
end

local port = os.getenv("BC_NET_PORT") or fail("BC_NET_PORT is not set")
local client = KorvNetClient.Create()
client:SetUrl("127.0.0.1:" .. port)
equal(client.IsSocket, true, "a host:port address is a socket")

local writer = client.Writer
local sentId = writer.MsgId - 1  -- the id stamped into the request being written
local answered = false

client.OnGetMsg = KorvNetClient.SocketPackageDelegate(function(pkg)
  if pkg.ActionId ~= 7301 then return end  -- heartbeats
  answered = true
  local r = pkg.Reader
  equal(r.Success, true, "Success")
  equal(r.StatusCode, KorvNetClient.NetSuccess, "StatusCode")
  equal(r.ActionId, 7301, "ActionId")
  equal(pkg.MsgId, sentId, "the answer carries the request's message id")
  equal(r:GetInt(), 42, "GetInt")
  equal(r:ReadString(), "echo", "ReadString")
  equal(r:GetShort(), -5, "GetShort")
  equal(r:RecordBegin(), true, "RecordBegin")
  equal(r:GetByte(), 7, "GetByte in the record")
  equal(r:GetDouble(), 2.5, "GetDouble in the record")
  r:RecordEnd()
  equal(r:GetLong(), 2 ^ 40, "GetLong")
  client:Close()
  print("SCRIPT OK")
  AppBehaviour.QuitApp()
end)

writer:WriteActionId(7301)
writer:WriteString("Word", "hello")
client:SendCurAction(7301)

-- The player runs a bounded number of frames, unthrottled: each frame gives
-- the server a moment (so a busy machine has time to answer), and an answer
-- that never comes fails.
local socket = require("socket.core")
AppBehaviour.StartCorotuneGlobal(function()
  for _ = 1, 850 do
    if answered then return end
    socket.sleep(0.005)
    WaitForFrames(1)
  end
  fail("no answer from the server")
end)
