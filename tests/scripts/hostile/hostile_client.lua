-- The game client against a peer that misbehaves on purpose (tests/hostile).
-- BC_HOSTILE_MODE picks what the client does, BC_HOSTILE_ADDR where the peer
-- listens. The script waits a second of idle frames (the fixture takes the
-- idle memory then), talks to the peer for BC_HOSTILE_FRAMES frames, measures
-- the longest gap between two frames, prints what it saw and quits.
local mode = os.getenv("BC_HOSTILE_MODE")
local address = os.getenv("BC_HOSTILE_ADDR")
local busyFrames = tonumber(os.getenv("BC_HOSTILE_FRAMES") or "150")
local startFrame = 60
local frame, last, maxGap, received, dropped = 0, nil, 0, 0, 0

local client = KorvNetClient.Create()
client.OnGetMsg = KorvNetClient.SocketPackageDelegate(function(pkg) received = received + 1 end)

-- Lines go out at once: the fixture reads them while the player runs.
local function say(text)
  print(text)
  io.stdout:flush()
end
client.OnDisconnected = function(why) say("HOSTILE disconnected " .. tostring(why)) end
client.NetErrorCallback = function(kind, actionId, message) say("HOSTILE neterror " .. tostring(message)) end

local function begin()
  say("HOSTILE start")
  if mode == "socket" or mode == "socket-unset" then
    if mode == "socket-unset" then client.OnGetMsg = nil end
    client:SetUrl(address)
    client:Open()
  elseif mode == "http" then
    client:SetUrl("http://" .. address .. "/")
    client.Writer:WriteActionId(7400)
    client:SendCurAction(7400)
  end
end

function Update()
  frame = frame + 1
  local now = Time.realtimeSinceStartup
  if frame > startFrame + 1 and last then maxGap = math.max(maxGap, now - last) end
  last = now
  if frame == startFrame then begin() end
  if frame == startFrame + busyFrames then
    print(string.format("HOSTILE done maxgap_ms=%d received=%d", math.floor(maxGap * 1000), received))
    client:Close()
    AppBehaviour.QuitApp()
  end
end
