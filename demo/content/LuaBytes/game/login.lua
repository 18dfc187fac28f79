-- Logs in to the game server with a script-built request, enters the world
-- (creating a role on the first visit) and prints the role.
local login = {}

local ACCOUNT, PASSWORD = "demo", "demo"
local client

local function send(actionId, fill)
  local writer = client.Writer
  writer:WriteActionId(actionId)
  if fill then fill(writer) end
  client:SendCurAction(actionId)
end

local function enterWorld()
  send(1008)
end

local handlers = {
  [1001] = function(reader)
    local session, user = reader:ReadString(), reader:ReadString()
    client.Writer:SetSessionID(session)
    client.Writer:SetUserID(tonumber(user) or 0)
    LogUtils.Log("demo: logged in as user {0}", user)
    enterWorld()
  end,
  [1005] = function()
    LogUtils.Log("demo: role created")
    enterWorld()
  end,
  [1008] = function(reader)
    local roleId, roleName = reader:GetInt(), reader:ReadString()
    LogUtils.Log("demo: role {0} '{1}' entered the world", roleId, roleName)
  end,
}

local function onMessage(pkg)
  if pkg.ActionId == 1 then return end  -- heartbeat reply
  local reader = pkg.Reader
  if pkg.ActionId == 1008 and reader.StatusCode ~= 0 then
    -- No role yet on this account: make one.
    send(1005, function(w)
      w:WriteString("UserName", "Bramble")
      w:WriteString("Sex", "1")
      w:WriteString("HeadID", "3")
    end)
    return
  end
  if reader.StatusCode ~= 0 then
    LogUtils.LogError("demo: action {0} refused: {1}", pkg.ActionId, reader.Description)
    return
  end
  local handle = handlers[pkg.ActionId]
  if handle then handle(reader) end
end

function login.Start(server)
  client = KorvNetClient.Create()
  client:SetUrl(server)
  client.OnGetMsg = onMessage
  client.OnConnected = function() LogUtils.Log("demo: connected to {0}", server) end
  client.OnDisconnected = function(reason) LogUtils.LogWarning("demo: disconnected: {0}", reason) end
  send(1001, function(w)
    w:WriteString("Pid", ACCOUNT)
    w:WriteString("Pwd", EncryptUtils.EncodePwd(PASSWORD))
    w:WriteString("DeviceID", "demo-desktop")
  end)
end

return login
