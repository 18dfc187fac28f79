-- The save store as scripts call it: defaults for absent keys, unsaved values
-- dropped by RecoverFromFile, a corrupt file reported as a Lua error, and
-- cloud batches of empty lists that never call back.
-- The test that runs this file leaves "broken" in the save folder: not a save file.
local file = "hero/main"

SaveHelper.Init()
assert(SaveHelper.GetString("name", file, "nobody") == "nobody", "an absent key gives the default text")
assert(SaveHelper.GetNumber("gold", file, 7) == 7, "an absent key gives the default number")
assert(SaveHelper.HaveData("name", file) == false)
assert(SaveHelper.FileExists(file) == false)

SaveHelper.SaveString("name", "Ayla", file)
SaveHelper.SaveNumber("gold", 120.25, file)
assert(SaveHelper.GetString("name", file, "") == "Ayla", "a saved text reads back before SaveAllData")
assert(SaveHelper.GetString("gold", file, "none") == "none", "a number read as text gives the default")
SaveHelper.SaveAllData(file)
assert(SaveHelper.FileExists(file))

SaveHelper.SaveNumber("gold", 5, file)
SaveHelper.SaveString("title", "unsaved", file)
SaveHelper.RecoverFromFile(file)
assert(SaveHelper.GetNumber("gold", file, 0) == 120.25, "RecoverFromFile restores the value on disk")
assert(SaveHelper.HaveData("title", file) == false, "RecoverFromFile drops unsaved keys")
local keys = SaveHelper.GetKeys(file)
table.sort(keys)
assert(#keys == 2 and keys[1] == "gold" and keys[2] == "name", "keys: " .. table.concat(keys, ","))

SaveHelper.DeleteData("name", file)
assert(SaveHelper.HaveData("name", file) == false)

for _, call in ipairs({
  function() return SaveHelper.GetString("name", "broken", "x") end,
  function() return SaveHelper.HaveData("name", "broken") end,
  function() SaveHelper.SaveString("name", "y", "broken") end,
  function() SaveHelper.SaveAllData("broken") end,
}) do
  local ok, err = pcall(call)
  assert(not ok, "a corrupt save file must raise an error")
  assert(type(err) == "string" and err:find("SaveHelper%.%a+: ") and #err > 30, "unclear error: " .. tostring(err))
end
local ok, err = pcall(SaveHelper.SaveString, "k", "v", "../outside")
assert(not ok and err:find("SaveHelper.SaveString", 1, true), "a name leaving the save folder is refused")

local calls = 0
local function count() calls = calls + 1 end
SaveHelper.StartDownloadFile({}, {}, 0, 0, "id", "key", "token", "http://127.0.0.1:9", "bucket", count)
SaveHelper.StartDownloadFile({}, {"remote"}, 0, 0, "id", "key", "token", "http://127.0.0.1:9", "bucket", count)
SaveHelper.StartUploadFile({file}, {}, 0, 0, "id", "key", "token", "http://127.0.0.1:9", "bucket", count)
SaveHelper.StartUploadFile({}, {}, 0, 0, "id", "key", "token", "http://127.0.0.1:9", "bucket", count)

coroutine.start(function()
  WaitForFrames(60)
  assert(calls == 0, "an empty batch called back " .. calls .. " times")
  print("script passed: save_store")
end)
