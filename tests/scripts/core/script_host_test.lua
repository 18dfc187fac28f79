-- The script host from the scripts: CallFunction with an argument list, and
-- a RefCounter attached by name releasing its request with the object.
local check = require("check")

-- A second script host: its state has the surface but no game, so the test
-- gives it a recorder through dofile. The recorder writes what it received
-- into a shared variable this state can read.
local mgr = LuaMgr.New()
mgr:StartScriptEngine()
local recorder = os.tmpname()
local f = assert(io.open(recorder, "w"))
f:write([[
function Recorder(...)
  local parts = { tostring(select("#", ...)) }
  for i = 1, select("#", ...) do
    local v = select(i, ...)
    parts[#parts + 1] = type(v) .. ":" .. tostring(v)
  end
  AppConst.CurProjectDir = table.concat(parts, ",")
end
function Raiser() error("inside the callee") end
]])
f:close()
mgr:CallFunction("dofile", recorder)
mgr:CallFunction("Recorder", 1.5, "two", true, nil)
check.equal(AppConst.CurProjectDir, "4,number:1.5,string:two,boolean:true,nil:nil", "every argument arrives, nil included")
mgr:CallFunction("Recorder")
check.equal(AppConst.CurProjectDir, "0", "no arguments")
mgr:CallFunction("NoSuchGlobalFunction", 1, 2)  -- nothing happens
mgr:CallFunction("Raiser")  -- logged, not raised: the host's calls never fail the caller
check.raises(function() mgr:CallFunction("Recorder", {}) end, "cannot pass into another Lua state",
  "a table stays in its own state")
check.raises(function() mgr:CallFunction(42) end, "LuaMgr.CallFunction", "the name must be a string")
mgr:StopScriptEngine()
os.remove(recorder)

-- RefCounter: added by name, it releases its request once when its object goes.
local node = GameObject.New("holder")
local counter = node:AddComponent("RefCounter")
check.that(counter ~= nil, "a RefCounter is added by name")
check.that(node:GetComponent("RefCounter") == counter, "and found by name")
local request = vesk.AssetRequest.New()
request:Retain()
request:Retain()
counter:SetAsset(request)
local bare = GameObject.New("bare")
bare:AddComponent("RefCounter")
GameObject.Destroy(bare)  -- a RefCounter without a request does nothing
GameObject.Destroy(node)

AppBehaviour.StartCorotuneGlobal(function()
  WaitForFrames(2)
  check.that(EngineObjExtention.IsNull(counter), "the component went with its object")
  check.equal(request.refCount, 1, "the request was released exactly once")
  check.done()
end)
