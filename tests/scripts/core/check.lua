-- Shared checks of the script-surface tests. A failed check prints
-- "SCRIPT FAILED" with the reason and ends the player at once.
local check = {}

function check.fail(message)
  print("SCRIPT FAILED: " .. tostring(message) .. "\n" .. debug.traceback())
  os.exit(1)
end

function check.that(condition, message)
  if not condition then check.fail(message or "check failed") end
end

function check.equal(actual, expected, message)
  if actual ~= expected then
    check.fail((message or "values differ") .. ": expected " .. tostring(expected) .. ", got " .. tostring(actual))
  end
end

-- Runs fn, which must raise an error whose text contains `needle`.
function check.raises(fn, needle, message)
  local ok, err = pcall(fn)
  if ok then check.fail((message or "no error") .. " (expected an error with '" .. needle .. "')") end
  if not string.find(tostring(err), needle, 1, true) then
    check.fail((message or "wrong error") .. ": '" .. tostring(err) .. "' lacks '" .. needle .. "'")
  end
end

-- Ends the test: prints the pass marker and quits the player.
function check.done()
  print("SCRIPT OK")
  AppBehaviour.QuitApp()
end

return check
