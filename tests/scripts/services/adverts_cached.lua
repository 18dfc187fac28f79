-- Rewarded adverts through the desktop stand-in, run with
-- --set AdStandIn.LoadSeconds=1 (60 headless frames per load).
local check = require("check")

local before = {}
AdHelper.LoadAndPlayRewardAd("slot", "user", function(ok, text) before[#before + 1] = ok end)
check.that(#before == 1 and before[1] == false, "a request before InitSDK fails at once")

local inited = false
AdHelper.InitSDK("app-id", "Bramblecrest", false, function() inited = true end)
check.that(inited, "InitSDK calls its done callback")
check.equal(AdHelper.IsUseGroMore(), true)

local function Request(into)
  AdHelper.LoadAndPlayRewardAd("slot-1", "user-1", function(ok, text) into[#into + 1] = tostring(ok) .. " " .. text end)
end

coroutine.start(function()
  -- Two loads in flight: the first advert cached serves the newer request
  -- (the older callback is replaced); the second stays cached.
  local replaced, served = {}, {}
  Request(replaced)
  Request(served)
  WaitUntil(function() return #served > 0 end)
  WaitForFrames(10)
  check.equal(#replaced, 0, "a replaced callback hears nothing")
  check.equal(table.concat(served, ";"), "true success", "one verified reward")

  -- With an advert cached a request plays it at once: far sooner than the
  -- 60 frames a load takes.
  local atOnce = {}
  Request(atOnce)
  local frames = 0
  WaitUntil(function()
    frames = frames + 1
    return #atOnce > 0 or frames > 30
  end)
  check.equal(table.concat(atOnce, ";"), "true success", "the cached advert plays at once (" .. frames .. " frames)")
  check.done()
end)
