-- Every function of the script surface, called with nil, empty, zero and
-- foreign values (statically and on a live instance of its class), gives a
-- Lua error or a result: never a crash. A crash ends the player without
-- "SCRIPT OK", which fails the test.
local check = require("check")

-- Lua's own libraries are not the shell's surface.
local notOurs = { _G = true, bit = true, coroutine = true, debug = true, io = true, jit = true, lpeg = true,
  math = true, os = true, package = true, string = true, table = true }
-- Calls whose effect would end or leave the test run, not faults.
local skipped = { ["AppBehaviour.QuitApp"] = true, ["Application.Quit"] = true, ["Application.OpenURL"] = true }

-- Live objects of the classes that have them, so methods are reached past the self check.
local function instances()
  local client = KorvNetClient.Create()
  return {
    KorvNetClient = client,
    NetWriter = NetWriter.New(),
    NetReader = NetReader.New(),
    SocketPackage = SocketPackage.New(),
    NetPackage = SocketPackage.New(),
    SocketConnect = SocketConnect.New("127.0.0.1", 1),
    GameObject = GameObject.New("bad calls"),
    LuaValueInfo = LuaValueInfo.New(),
    MathUtils = MathUtils.New(),
    RandomHelper = RandomHelper.New(),
    StringUtils = StringUtils.New(),
  }
end

local ok, live = pcall(instances)
check.that(ok, "instances: " .. tostring(live))
-- A foreign value: an object of a class no function here expects.
local foreign = live.NetWriter
-- Packages a script built itself carry no Reader; the built-in actions must cope.
local function package(actionId)
  local p = SocketPackage.New()
  p.ActionId = actionId
  return p
end
local values = { { n = 1 }, { n = 1, "" }, { n = 1, 0 }, { n = 1, {} }, { n = 1, foreign },
  { n = 1, package(1001) }, { n = 1, package(1002) }, { n = 1, package(1008) },
  { n = 4, "", 0, {}, foreign }, { n = 4, 0, "", foreign, {} }, { n = 6, nil, nil, nil, nil, nil, nil } }

local calls, errors = 0, 0
local function callAll(path, fn, self)
  for _, args in ipairs(values) do
    local okCall
    if self ~= nil then
      okCall = pcall(fn, self, unpack(args, 1, args.n))
    else
      okCall = pcall(fn, unpack(args, 1, args.n))
    end
    calls = calls + 1
    if not okCall then errors = errors + 1 end
  end
end

local function walk(name, t)
  local keys = {}
  for key, value in pairs(t) do
    if type(key) == "string" then keys[#keys + 1] = key end
  end
  table.sort(keys)
  for _, key in ipairs(keys) do
    local value, path = t[key], name .. "." .. key
    if type(value) == "function" and not skipped[path] then
      callAll(path, value, nil)
      if live[name] ~= nil then callAll(path, value, live[name]) end
    end
  end
end

local globals = {}
for name, value in pairs(_G) do
  if type(value) == "table" and not notOurs[name] then globals[#globals + 1] = name end
end
table.sort(globals)
for _, name in ipairs(globals) do
  walk(name, _G[name])
  for sub, inner in pairs(_G[name]) do  -- nested tables such as vesk.Assets and SDK.AntiAddictionHelper
    if type(sub) == "string" and type(inner) == "table" and sub ~= "__index" then walk(sub, inner) end
  end
end
check.that(calls > 1000, "only " .. calls .. " calls were made")
LogUtils.Log("bad calls: {0} calls, {1} raised errors", calls, errors)
check.done()
