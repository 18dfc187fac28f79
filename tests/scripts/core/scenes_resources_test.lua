-- Scenes, the built-in resources, web requests with download handlers,
-- system information and the stopwatch, from scripts.
local check = require("check")

-- Built-in resources live in <data>/Resources; this test writes its own.
local root = Application.dataPath .. "/Resources"
local function write(path, text)
  os.execute("mkdir -p '" .. (root .. "/" .. path):match("^(.*)/[^/]*$") .. "'")
  local f = assert(io.open(root .. "/" .. path, "wb"))
  f:write(text)
  f:close()
end
local function scene(name, ...)
  local children = {}
  for i, child in ipairs({ ... }) do
    children[i] = '{"name": "' .. child .. '", "components": [{"type": "Light"}]}'
  end
  return '{"format": "bramblecrest-node-template", "version": 1, "root": {"name": "' .. name
    .. '", "children": [' .. table.concat(children, ", ") .. ']}}'
end
write("Scenes/Arena.scene", scene("Arena", "Sun", "Arena Floor"))
write("Scenes/Shop.scene", scene("Shop", "Counter"))
write("Scenes/Broken.scene", "{ not json")
write("Texts/Welcome.txt", "欢迎")
write("UI/Badge.prefab", '{"format": "bramblecrest-node-template", "version": 1, "root": {"name": "Badge"}}')
write("Images/Fake.png", "not an image")

-- Resources.Load.
local welcome = Resources.Load("Texts/Welcome")
check.equal(welcome.text, "欢迎", "a text resource")
local badge = Resources.Load("UI/Badge", "GameObject")
check.equal(badge:Instantiate(nil).name, "Badge", "a template resource builds its node")
check.that(Resources.Load("Texts/Missing") == nil, "a missing resource is nil")
check.that(Resources.Load("../secrets") == nil, "no path out of the folder")
check.that(Resources.Load("/etc/passwd") == nil, "no absolute path")
check.that(Resources.Load("Images/Fake", "Texture2D") == nil, "bytes that are no image")
check.equal(Resources.Load("Images/Fake", "TextAsset").text, "not an image", "anything reads as text")

-- Scenes.
local loaded = {}
SceneManager.AddSceneLoadedListener(function(s, mode) loaded[#loaded + 1] = s.name .. ":" .. mode end)
local unloaded = {}
SceneManager.AddSceneUnloadedListener(function(s) unloaded[#unloaded + 1] = s.name end)
local keeper = GameObject.New("Keeper")
keeper:DontDestroyOnLoad()
local doomed = GameObject.New("Doomed")

SceneManager.LoadScene("Arena")
check.equal(SceneManager.GetActiveScene().name, "Arena", "a single load makes the scene active")
check.equal(SceneManager.sceneCount, 1, "and the only one")
check.equal(loaded[1], "Arena:" .. LoadSceneMode.Single, "the loaded notice")
check.equal(unloaded[1], "Main", "the first scene went")
check.that(GameObject.Find("Sun") ~= nil and GameObject.Find("Arena Floor") ~= nil, "the scene's roots exist")
check.that(GameObject.Find("Sun"):GetComponent("Light") ~= nil, "with their components")

SceneManager.LoadScene("Shop", LoadSceneMode.Additive)
check.equal(SceneManager.sceneCount, 2, "an additive load adds a scene")
check.equal(SceneManager.GetActiveScene().name, "Arena", "without changing the active one")
local shop = SceneManager.GetSceneByName("Shop")
check.that(shop:IsValid() and shop.isLoaded, "the scene by name")
check.equal(shop.rootCount, 1, "its roots")
check.equal(shop:GetRootGameObjects()[1].name, "Counter", "by name")
check.that(SceneManager.SetActiveScene(shop), "another scene can be made active")
check.equal(SceneManager.GetActiveScene().name, "Shop", "active")

check.raises(function() SceneManager.LoadScene("Nowhere") end, "scene 'Nowhere': not in any loaded bundle",
  "a scene missing from the bundles and the resources")
check.raises(function() SceneManager.LoadScene("Broken") end, "scene 'Broken'", "a scene that does not parse")
check.equal(SceneManager.sceneCount, 2, "failed loads change nothing")

check.that(SceneManager.UnloadScene("Shop"), "unloading an additive scene")
check.equal(unloaded[#unloaded], "Shop", "the unloaded notice")
check.equal(SceneManager.GetActiveScene().name, "Arena", "the active scene falls back")
check.that(not SceneManager.UnloadScene("Arena"), "the last scene stays")

-- Web requests over file:// (the web service reads local files too).
write("Texts/Served.txt", "served body")
local url = "file://" .. root .. "/Texts/Served.txt"

-- System information and the stopwatch.
check.that(SystemInfo.processorCount >= 1, "processor count")
check.that(SystemInfo.systemMemorySize > 0, "memory")
check.that(#SystemInfo.operatingSystem > 0 and #SystemInfo.deviceModel > 0, "device and system names")
check.equal(SystemInfo.graphicsDeviceName, "SDL software renderer", "the desktop profile's renderer")
local watch = Stopwatch.StartNew()
check.that(watch.IsRunning, "a started stopwatch runs")

AppBehaviour.StartCorotuneGlobal(function()
  WaitForFrames(2)
  check.that(GameObject.Find("Doomed") == nil, "the single load destroyed the old scene's roots")
  check.that(GameObject.Find("Keeper") ~= nil, "but not those kept")
  check.that(GameObject.Find("Counter") == nil, "unloading destroyed the scene's roots")

  local req = WebRequest.Get(url)
  coroutine.yield(req:SendWebRequest())
  check.equal(req.error, "", "no error")
  check.equal(req.downloadHandler.text, "served body", "the body lands in memory by default")

  local toFile = WebRequest.Get(url)
  toFile.downloadHandler = DownloadHandlerFile.New("downloads/served.txt")
  coroutine.yield(toFile:SendWebRequest())
  local f = assert(io.open(Application.persistentDataPath .. "/downloads/served.txt", "rb"))
  check.equal(f:read("*a"), "served body", "the body lands in the file")
  f:close()

  local escape = WebRequest.Get(url)
  escape.downloadHandler = DownloadHandlerFile.New("../../outside.txt")
  coroutine.yield(escape:SendWebRequest())
  check.that(escape.error:find("not inside the persistent folder", 1, true), "no file outside the persistent folder")

  local image = WebRequest.Get("file://" .. root .. "/Images/Fake.png")
  image.downloadHandler = DownloadHandlerTexture.New()
  coroutine.yield(image:SendWebRequest())
  check.that(DownloadHandlerTexture.GetContent(image) == nil, "bytes that are no image give no texture")

  local missing = WebRequest.Get("file://" .. root .. "/Texts/None.txt")
  coroutine.yield(missing:SendWebRequest())
  check.that(missing.error ~= "", "a missing file is an error")

  watch:Stop()
  local elapsed = watch.ElapsedMilliseconds
  check.that(elapsed >= 0 and not watch.IsRunning, "stopped with a time")
  check.equal(watch.ElapsedMilliseconds, elapsed, "a stopped watch keeps its time")
  watch:Reset()
  check.equal(watch.ElapsedTicks, 0, "reset")
  check.done()
end)
