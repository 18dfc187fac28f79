-- The save store as scripts call it: defaults for absent keys, unsaved values
-- dropped by RecoverFromFile, a corrupt file reported as a Lua error, and
-- cloud batches of empty lists that never call back.
-- The test that runs this file leaves "broken" in the save folder: not a save file.
local check = require("check")
local file = "hero/main"

SaveHelper.Init()
check.equal(SaveHelper.GetString("name", file, "nobody"), "nobody", "an absent key gives the default text")
check.equal(SaveHelper.GetNumber("gold", file, 7), 7, "an absent key gives the default number")
check.equal(SaveHelper.HaveData("name", file), false)
check.equal(SaveHelper.FileExists(file), false)

SaveHelper.SaveString("name", "Ayla", file)
SaveHelper.SaveNumber("gold", 120.25, file)
check.equal(SaveHelper.GetString("name", file, ""), "Ayla", "a saved text reads back before SaveAllData")
check.equal(SaveHelper.GetString("gold", file, "none"), "none", "a number read as text gives the default")
SaveHelper.SaveAllData(file)
check.that(SaveHelper.FileExists(file), "SaveAllData writes the file")

SaveHelper.SaveNumber("gold", 5, file)
SaveHelper.SaveString("title", "unsaved", file)
SaveHelper.RecoverFromFile(file)
check.equal(SaveHelper.GetNumber("gold", file, 0), 120.25, "RecoverFromFile restores the value on disk")
check.equal(SaveHelper.HaveData("title", file), false, "RecoverFromFile drops unsaved keys")
local keys = SaveHelper.GetKeys(file)
table.sort(keys)
check.equal(table.concat(keys, ","), "gold,name")

SaveHelper.DeleteData("name", file)
check.equal(SaveHelper.HaveData("name", file), false)

check.raises(function() return SaveHelper.GetString("name", "broken", "x") end, "SaveHelper.GetString: ",
             "a corrupt save file raises an error")
check.raises(function() return SaveHelper.HaveData("name", "broken") end, "SaveHelper.HaveData: ")
check.raises(function() SaveHelper.SaveString("name", "y", "broken") end, "SaveHelper.SaveString: ")
check.raises(function() SaveHelper.SaveAllData("broken") end, "SaveHelper.SaveAllData: ",
             "a corrupt save file is never overwritten")
local _, err = pcall(SaveHelper.GetString, "name", "broken", "x")
check.that(#tostring(err) > #"SaveHelper.GetString: " + 20, "the error says what is wrong: " .. tostring(err))
check.raises(function() SaveHelper.SaveString("k", "v", "../outside") end, "SaveHelper.SaveString",
             "a name leaving the save folder is refused")

local calls = 0
local function count() calls = calls + 1 end
local endPoint = "http://127.0.0.1:9"
SaveHelper.StartDownloadFile({}, {}, 0, 0, "id", "key", "token", endPoint, "bucket", count)
SaveHelper.StartDownloadFile({}, {"remote"}, 0, 0, "id", "key", "token", endPoint, "bucket", count)
SaveHelper.StartUploadFile({file}, {}, 0, 0, "id", "key", "token", endPoint, "bucket", count)
SaveHelper.StartUploadFile({}, {}, 0, 0, "id", "key", "token", endPoint, "bucket", count)

coroutine.start(function()
  WaitForFrames(60)
  check.equal(calls, 0, "an empty batch never calls back")
  check.done()
end)
