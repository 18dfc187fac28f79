-- Cloud batches against the WebDAV store whose address the test passes in
-- BC_COS_ENDPOINT: an upload, a download whose second file is missing, and a
-- download where every file arrives.
local endPoint = assert(os.getenv("BC_COS_ENDPOINT"), "BC_COS_ENDPOINT is not set")
local files = {"cloud/a", "cloud/b", "cloud/c"}
local remotes = {"saves/a", "saves/b", "saves/c"}

local function Fill(tag)
  for _, f in ipairs(files) do
    SaveHelper.SaveString("who", tag .. " " .. f, f)
    SaveHelper.SaveAllData(f)
  end
end

local function AllRead(tag)
  for _, f in ipairs(files) do
    SaveHelper.RecoverFromFile(f)
    local who = SaveHelper.GetString("who", f, "")
    if who ~= tag .. " " .. f then return false, f .. " holds '" .. who .. "'" end
  end
  return true
end

-- Runs one batch and returns every report it made.
local function Batch(start, remotePaths)
  local reports = {}
  start(files, remotePaths, 1700000000, 1700003600, "AKIDtest", "test-secret", "test-token", endPoint, "saves-bucket",
        function(ok) reports[#reports + 1] = ok end)
  WaitUntil(function() return #reports > 0 end)
  WaitForFrames(30)  -- a second report would arrive meanwhile
  return reports
end

SaveHelper.Init()
Fill("uploaded")

coroutine.start(function()
  local r = Batch(SaveHelper.StartUploadFile, remotes)
  assert(#r == 1 and r[1] == true, "upload reports true once")

  Fill("local")
  r = Batch(SaveHelper.StartDownloadFile, {"saves/a", "saves/missing", "saves/c"})
  assert(#r == 1 and r[1] == false, "a failing download reports false once")
  assert(AllRead("local"))

  r = Batch(SaveHelper.StartDownloadFile, remotes)
  assert(#r == 1 and r[1] == true, "a complete download reports true once")
  assert(AllRead("uploaded"))
  for _, f in ipairs(files) do
    assert(not SaveHelper.FileExists(f .. "_temp"), "temporary file of " .. f .. " left behind")
  end
  print("script passed: cloud_batches")
end)
