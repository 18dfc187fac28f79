-- Every function of the script surface, called with wrong arguments, raises
-- a Lua error that names it; nothing aborts. The tables are walked as the
-- scripts see them.
local check = require("check")

local tables = {
  "AppBehaviour", "AppMgr", "LuaMgr", "LuaValueInfo", "GameObjCreater", "DateUtils", "LogUtils", "IdUtils",
  "StringUtils", "MathUtils", "RandomHelper", "EngineObjExtention", "KorvNetClient", "SocketConnect",
  "NetPackage", "SocketPackage", "NetReader", "NetWriter", "HttpHelper", "ParamSet", "EncryptUtils",
  "GzipUtils", "NetUtils", "SaveHelper", "AdHelper", "SDK.AntiAddictionHelper", "TalkingDataMgr",
  "DeviceIdUtils", "DeviceVersionUtils", "ClipBoardUtils", "vesk.Assets", "vesk.Reference",
  "vesk.AssetRequest", "vesk.BundleAssetRequest", "vesk.SceneAssetRequest", "RefCounter",
  "GameObject", "Time", "Input", "Application", "PlayerPrefs", "AltasUtils",
}
-- Functions that take any value by design.
local anyValue = { ["EngineObjExtention.IsNull"] = true, ["GameObject.Destroy"] = true }

local function lookup(path)
  local t = _G
  for part in string.gmatch(path, "[^.]+") do
    t = t and t[part]
  end
  return t
end

local wrong = {}  -- a table where a number, text, function or object is expected
local checked = 0
for _, name in ipairs(tables) do
  local t = lookup(name)
  check.that(type(t) == "table", name .. " is registered")
  local functions = {}
  for key, value in pairs(t) do
    if type(value) == "function" and type(key) == "string" then functions[#functions + 1] = key end
  end
  table.sort(functions)
  for _, fn in ipairs(functions) do
    local path = name .. "." .. fn
    if not anyValue[path] then
      local ok, err = pcall(t[fn], wrong, wrong, wrong, wrong, wrong, wrong)
      check.that(not ok, path .. " accepted wrong arguments")
      check.that(string.find(tostring(err), path, 1, true) ~= nil, path .. ": the error '" .. tostring(err) .. "' does not name it")
      checked = checked + 1
    end
  end
end
check.that(checked > 150, "only " .. checked .. " functions were called")
LogUtils.Log("wrong arguments: {0} functions checked", checked)
check.done()
