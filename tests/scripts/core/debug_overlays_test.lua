-- The frame counter, the log console's lines and the debug panel's Lua console.
local check = require("check")

check.raises(function() FpsCounter.New(0) end, "Update interval is invalid.", "interval 0")
local counter = FpsCounter.New(0.5)
counter:Update(1 / 60, 1 / 60)
check.that(math.abs(counter.CurrentFps - 60) < 1e-3, "the first report: " .. counter.CurrentFps)
check.equal(DebugFloatWindow.FpsLabel(59.987), "<color=#ffffffff><b>FPS: 59.99</b></color>", "the button label")

local panel = DebugPanel.Open()
check.that(panel.isOpen, "opened")
local log = panel.logView
log:ApplicationOnLogMessageReceived("careful", "at line 3", LogType.Warning)
log:ApplicationOnLogMessageReceived("hello", "at line 4", LogType.Log)
local n = log.lineCount
check.equal(log:GetLine(n - 2), "careful\nStackTrace:at line 3", "a warning gets its stack trace")
check.equal(log:GetLine(n - 1), "hello", "a plain log does not")

AppBehaviour.StartCorotuneGlobal(function()
  WaitForFrames(1)  -- the script host's looper runs from the first frame
  local ok, text = panel:Evaluate("return 1 + 1")
  check.that(ok, "evaluated")
  check.equal(text, "2", "the console prints 2")
  ok, text = panel:Evaluate("consoleValue = 40 + 2")
  check.that(ok and text == "ok", "a statement runs")
  check.equal(consoleValue, 42, "in the game's own state")
  ok, text = panel:Evaluate("error('boom')")
  check.that(not ok and string.find(text, "boom", 1, true), "an error is printed: " .. tostring(text))
  local frame = Time.frameCount
  WaitForFrames(2)
  check.that(Time.frameCount > frame, "the game keeps running")
  -- The looper calls Update on the state itself (routines run on threads of their own).
  local logged = false
  function Update()
    if not logged then
      logged = true
      LogUtils.LogWarning("from a script")
    end
  end
  WaitForFrames(2)
  local last = log:GetLine(log.lineCount - 1)
  check.that(string.find(last, "from a script\nStackTrace:", 1, true), "the platform log feeds the console: " .. last)
  check.that(string.find(last, "debug_overlays_test", 1, true), "with the script's stack: " .. last)
  check.done()
end)
