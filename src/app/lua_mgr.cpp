/*
 * Runs the scripts' life from state creation to shutdown. StartScriptEngine creates the state,
 * then picks where scripts come from; each source leads to OnLuaLoadFinish, which starts the
 * state, runs Main.lua, calls Main and starts the frame looper. The bundle source gets there a
 * frame later through a coroutine, the folder sources at once. RunFile and RunSource take a
 * shorter, synchronous path of their own. StopScriptEngine takes everything down, users of the
 * state before the state itself.
 */
#include "app/lua_mgr.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "app/app_behaviour.h"
#include "app/app_const.h"
#include "app/app_mgr.h"
#include "app/app_settings.h"
#include "engine/node.h"
#include "lua/looper.h"
#include "lua/diagnostics.h"
#include "lua/native_libs.h"
#include "lua/source_watcher.h"
#include "util/log_utils.h"

// One set of ports for the process. Fill it before StartScriptEngine, which reads it while
// creating the state and choosing the source.
ScriptHostPorts& LuaMgr::Ports() {
  static ScriptHostPorts ports;
  return ports;
}

LuaMgr::LuaMgr() { _loader.SetReadFromBundles(true); }

// The flag is cleared first: a LoadLuaBundle still waiting for its next frame holds a copy and
// must not touch this object afterwards.
LuaMgr::~LuaMgr() {
  *_alive = false;
  StopScriptEngine();
}

// "Assets/LuaBytes/Game/UI" loses the prefix to give "/Game/UI", then "_game_ui", then
// "lua_game_ui". The prefix folder itself leaves nothing and gives plain "lua".
std::string LuaMgr::BundleKey(const std::string& dir) {
  std::string prefix = std::string("Assets/") + AppConst::vars().LuaBytesDir;
  if (!prefix.empty()) prefix.pop_back();  // "Assets/LuaBytes"
  std::string folder = dir;
  // Removes every occurrence, not just a leading one. The empty-prefix test keeps the loop finite:
  // find("") always succeeds and erasing nothing makes no progress.
  for (size_t p; !prefix.empty() && (p = folder.find(prefix)) != std::string::npos;) folder.erase(p, prefix.size());
  std::string key = "lua";
  if (!folder.empty()) {
    // std::tolower is undefined for negative values, which plain char can hold for non-ASCII
    // bytes, hence the cast.
    for (char& c : folder) c = c == '/' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // "/Game/UI" becomes "_game_ui"; a folder without a leading slash still gets one separator.
    key += folder.front() == '_' ? folder : "_" + folder;
  }
  return key;
}

void LuaMgr::CreateState() {
  // The state keeps a pointer to _loader, which is declared before _luaState and so outlives it
  // during destruction.
  _luaState = std::make_unique<lua::State>(&_loader);
  if (Ports().registerSurface) Ports().registerSurface(*_luaState);
  _luaState->SetRoutineOwner(AppBehaviour::Instance());
  LoadLibs();
}

void LuaMgr::LoadLibs() { lua::OpenNativeLibs(_luaState->L()); }

void LuaMgr::StartScriptEngine() {
  CreateState();
  InitLuaLoad();
}

// A source folder wins over debug mode, and debug mode over bundles. On the bundle path this may
// return before any script has run.
void LuaMgr::InitLuaLoad() {
  if (!Ports().luaSourceFolder.empty()) {
    _loader.SetReadFromBundles(false);
    _loader.AddSearchPath(Ports().luaSourceFolder);
    LogUtils::Log("scripts: read from the source folder {0}", Ports().luaSourceFolder);
    OnLuaLoadFinish();
    return;
  }
  if (AppConst::DebugMode()) {
    _loader.SetReadFromBundles(false);
    _loader.AddSearchPath(LuaConst::vars().luaDir);
    OnLuaLoadFinish();
    return;
  }
  AppBehaviour::StartCorotuneGlobal(LoadLuaBundle());
}

engine::Routine LuaMgr::LoadLuaBundle() {
  std::shared_ptr<bool> alive = _alive;
  std::optional<std::vector<LuaBundleEntry>> bundles;
  if (Ports().luaBundles) bundles = Ports().luaBundles();
  // An unset port and a missing manifest both end the start here, with no Main and no looper. An
  // empty list is different: it registers nothing and goes on.
  if (!bundles) {
    LogUtils::LogError("没有资源信息");
    co_return;
  }
  for (const LuaBundleEntry& entry : *bundles)
    if (entry.bundle) _loader.AddBundle(BundleKey(entry.dir), entry.bundle);
  co_await engine::NextFrame{};
  // The host may have been destroyed or stopped during the wait. *alive is tested first because
  // _luaState is a member and may be read only while the host exists.
  if (*alive && _luaState) OnLuaLoadFinish();
}

void LuaMgr::OnLuaLoadFinish() {
  lua_settop(_luaState->L(), 0);
  _luaState->Start();
  // Comes before StartMain so that the watcher is already there when Main.lua fails and can start
  // the game after a correction.
  if (!Ports().luaSourceFolder.empty()) StartLiveReload();
  if (!StartMain()) return;  // the error is logged; no looper then
  StartLooper();
}

bool LuaMgr::StartMain() {
  if (!_luaState->DoFile("Main.lua").ok) {
    LogUtils::LogError("scripts: Main.lua failed to run (the error is above); Main is not called and the frame ticks "
                       "(Update, LateUpdate, FixedUpdate) do not start");
    return false;
  }
  // The scripts are loaded; calling Main begins the game's own part of the boot.
  AppMgr::NotifyScriptsStarted();
  return CallMain();
}

bool LuaMgr::CallMain() {
  // Checked before the call so that a missing or misspelt Main gets its own message, with a hint
  // at a similar name, instead of a plain call error.
  if (!_luaState->HasGlobalFunction("Main")) {
    LogUtils::LogError("scripts: Main.lua defines no global function Main{0}; the game does not start and the frame "
                       "ticks do not start",
                       lua::SimilarGlobalHint(_luaState->L(), "Main"));
    return false;
  }
  if (!_luaState->CallGlobal("Main").ok) {
    LogUtils::LogError("scripts: Main raised an error (above); the frame ticks (Update, LateUpdate, FixedUpdate) do "
                       "not start");
    return false;
  }
  return true;
}

void LuaMgr::StartLiveReload() {
  if (_liveReload) return;
  engine::Node* node = engine::Node::Create("LuaLiveReload");
  if (!node) return;
  lua::LiveReload* reload = node->AddComponent<lua::LiveReload>();
  const int maxFiles = AppSettings::GetInt("hotReloadMaxFiles", static_cast<int>(lua::SourceWatcher::kDefaultMaxFiles));
  // A setting of 0 or below becomes 1; without the clamp, -5 would turn into a huge size_t.
  reload->Bind(*_luaState, Ports().luaSourceFolder, static_cast<size_t>(std::max(1, maxFiles)));
  // A game whose Main failed starts once Main.lua is fixed.
  reload->onReloaded = [this](const std::string& name) {
    // An existing looper means Main has already succeeded, so later reloads of Main.lua do not
    // call Main again.
    if (name != "Main.lua" || _luaLooper) return;
    if (CallMain()) StartLooper();
  };
  node->DontDestroyOnLoad();
  _liveReload = reload;
}

void LuaMgr::StartLooper() {
  if (_luaLooper) return;
  // A tick spelt in another case is never called: say so once.
  for (const char* tick : {"Update", "LateUpdate", "FixedUpdate"}) {
    if (_luaState->HasGlobalFunction(tick)) continue;
    std::string hint = lua::SimilarGlobalHint(_luaState->L(), tick);
    // The ticks are optional: one that is absent with no similar name around gives an empty hint
    // and no warning.
    if (!hint.empty()) LogUtils::LogWarning("scripts: no global function {0}{1}; it is not called", tick, hint);
  }
  engine::Node* node = engine::Node::Create("LuaLooper");
  if (!node) return;
  lua::Looper* looper = node->AddComponent<lua::Looper>();
  looper->Bind(*_luaState);
  node->DontDestroyOnLoad();
  _luaLooper = looper;
}

// Differs from the boot in two ways: a file without Main is a success, and the looper starts even
// when the file or Main failed. The result only informs the caller.
bool LuaMgr::RunFile(const std::string& path) {
  namespace fs = std::filesystem;
  // Made absolute so that a bare "x.lua" still has a parent folder to search; its own parent_path
  // would be empty.
  fs::path file = fs::absolute(path);
  _loader.SetReadFromBundles(false);
  _loader.AddSearchPath(file.parent_path().string());
  CreateState();
  lua_settop(_luaState->L(), 0);
  _luaState->Start();
  bool ok = _luaState->DoFile(file.filename().string()).ok;
  if (ok && _luaState->HasGlobalFunction("Main")) ok = CallMain();
  StartLooper();
  return ok;
}

// Follows the same steps as RunFile, but the code is given as text, so the caller must name the
// folder for modules.
bool LuaMgr::RunSource(const std::string& code, const std::string& chunkName, const std::string& searchFolder) {
  _loader.SetReadFromBundles(false);
  _loader.AddSearchPath(searchFolder);
  CreateState();
  lua_settop(_luaState->L(), 0);
  _luaState->Start();
  bool ok = _luaState->DoString(code, chunkName).ok;
  if (ok && _luaState->HasGlobalFunction("Main")) ok = CallMain();
  StartLooper();
  return ok;
}

void LuaMgr::DoFile(const std::string& fileName) {
  if (_luaState) _luaState->DoFile(fileName);
}

// Does nothing when there is no state or the global is not a function. Arguments arrive in Lua as
// strings, never as numbers, and results are discarded.
void LuaMgr::CallFunction(const std::string& funcName, const std::vector<std::string>& args) {
  if (!_luaState) return;
  lua_State* L = _luaState->L();
  lua_getglobal(L, funcName.c_str());
  if (lua_type(L, -1) != LUA_TFUNCTION) {
    // Takes the non-function value off again so that the stack stays balanced.
    lua_pop(L, 1);
    return;
  }
  // Pushed with its length, so an argument containing zero bytes arrives whole.
  for (const std::string& a : args) lua_pushlstring(L, a.data(), a.size());
  _luaState->Call(static_cast<int>(args.size()), 0);
}

// The order matters: the looper and live reload are bound to the state, and the profiler's stop
// needs it open, so all three go before Close. The loader goes last because the state points to
// it. Members already cleared are skipped, so the destructor may follow an earlier Destroy.
void LuaMgr::StopScriptEngine() {
  if (lua::Looper* looper = _luaLooper.Get()) looper->node()->Destroy();
  _luaLooper = nullptr;
  if (lua::LiveReload* reload = _liveReload.Get()) reload->node()->Destroy();
  _liveReload = nullptr;
  if (_luaState) {
    DetachProfiler();
    _luaState->Close();
    _luaState.reset();
  }
  _loader.Dispose();
}

// Resets the file loader only; the Lua state and what it has loaded stay.
void LuaMgr::Reload() { _loader.Reset(); }

void LuaMgr::Destroy() { StopScriptEngine(); }

void LuaMgr::AttachProfiler() {
  if (_profiler || !_luaState) return;
  lua::Result error;
  std::optional<lua::Ref> table = _luaState->Require("profiler", &error);
  // A failed require leaves _profiler empty, so profilerAttached stays false and a later call
  // tries again.
  if (!table) return;
  _profiler = std::move(table);
  _profiler->CallMethod("start");
}

void LuaMgr::DetachProfiler() {
  if (!_profiler) return;
  // Stop is called while the table is still referenced; only then is the reference dropped.
  _profiler->CallMethod("stop");
  _profiler.reset();
}
