-- Cloud batches against the WebDAV store whose address the test passes in
-- BC_COS_ENDPOINT: an upload, a download whose second file is missing, and a
-- download where every file arrives.
local check = require("check")
local endPoint = os.getenv("BC_COS_ENDPOINT")
check.that(endPoint, "BC_COS_ENDPOINT is not set")
local files = {"cloud/a", "cloud/b", "cloud/c"}
local remotes = {"saves/a", "saves/b", "saves/c"}

local function Fill(tag)
  for _, f in ipairs(files) do
    SaveHelper.SaveString("who", tag .. " " .. f, f)
    SaveHelper.SaveAllData(f)
  end
end

local function ExpectEveryFile(tag, message)
  for _, f in ipairs(files) do
    SaveHelper.RecoverFromFile(f)
    check.equal(SaveHelper.GetString("who", f, ""), tag .. " " .. f, message)
  end
end

-- Runs one batch; returns its reports joined.
local function Batch(start, remotePaths)
  local reports = {}
  start(files, remotePaths, 1700000000, 1700003600, "AKIDtest", "test-secret", "test-token", endPoint, "saves-bucket",
        function(ok) reports[#reports + 1] = tostring(ok) end)
  WaitUntil(function() return #reports > 0 end)
  WaitForFrames(30)  -- a second report would arrive meanwhile
  return table.concat(reports, ",")
end

SaveHelper.Init()
Fill("uploaded")

coroutine.start(function()
  check.equal(Batch(SaveHelper.StartUploadFile, remotes), "true", "an upload reports true once")

  Fill("local")
  check.equal(Batch(SaveHelper.StartDownloadFile, {"saves/a", "saves/missing", "saves/c"}), "false",
              "a failing download reports false once")
  ExpectEveryFile("local", "a failed download leaves every save file as it was")

  check.equal(Batch(SaveHelper.StartDownloadFile, remotes), "true", "a complete download reports true once")
  ExpectEveryFile("uploaded", "a complete download replaces every save file")
  for _, f in ipairs(files) do
    check.equal(SaveHelper.FileExists(f .. "_temp"), false, "temporary file of " .. f .. " removed")
  end
  check.done()
end)
