-- A failing load, run with --set AdStandIn.FailLoad=1: the request hears
-- false with the SDK's message, once, and nothing after it.
local check = require("check")

AdHelper.InitSDK("app-id", "Bramblecrest", false, nil)

coroutine.start(function()
  local results = {}
  AdHelper.LoadAndPlayRewardAd("slot-1", "user-1", function(ok, text) results[#results + 1] = {ok, text} end)
  WaitUntil(function() return #results > 0 end)
  WaitForFrames(120)
  check.equal(#results, 1, "a load error reports once")
  check.equal(results[1][1], false)
  check.that(results[1][2]:find("FailLoad", 1, true), "the SDK's message: " .. tostring(results[1][2]))
  check.done()
end)
