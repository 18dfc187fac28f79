#pragma once
// The script host: creates the Lua state, lets the surface register the
// shell's classes, opens the native libraries, registers the Lua bundles of
// the manifest with the file loader, runs "Main.lua" and its Main, then ticks
// the scripts every frame through the looper.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/script_mgr.h"
#include "engine/object.h"
#include "lua/file_loader.h"
#include "lua/state.h"

namespace lua {
class Looper;
class LiveReload;
}

// One Lua bundle of the manifest, loaded: its source folder and its assets.
struct LuaBundleEntry {
  std::string dir;  // e.g. "Assets/LuaBytes/Game/UI"
  std::shared_ptr<lua::ScriptBundle> bundle;
};

// What the script host needs of the rest of the shell; the composition fills it.
struct ScriptHostPorts {
  // Registers every script-visible class, in the documented order.
  std::function<void(lua::State&)> registerSurface;
  // The manifest's Lua bundles in order, loaded; nullopt when there is no manifest.
  std::function<std::optional<std::vector<LuaBundleEntry>>()> luaBundles;
  // Development: when set, scripts are read as loose files from this folder
  // (a content source's LuaBytes/) instead of the bundles, and a changed file
  // is reloaded into the running game (lua/source_watcher.h).
  std::string luaSourceFolder;
};

class LuaMgr final : public IScriptMgr {
 public:
  LuaMgr();
  ~LuaMgr() override;

  void DoFile(const std::string& fileName) override;
  void CallFunction(const std::string& funcName, const std::vector<std::string>& args) override;
  void StartScriptEngine() override;
  void StopScriptEngine() override;
  void Reload() override;
  void Destroy() override;
  void AttachProfiler() override;
  void DetachProfiler() override;

  // Runs one loose Lua file with the whole surface and no bundles (the
  // player's --exec); modules are read from the file's folder. When the file
  // defines a global Main, Main is called, as the boot would. False when
  // the file or Main raised an error.
  bool RunFile(const std::string& path);
  // The same for source text (standard input) with modules read from `searchFolder`.
  bool RunSource(const std::string& code, const std::string& chunkName, const std::string& searchFolder);

  lua::State* state() { return _luaState.get(); }
  bool profilerAttached() const { return _profiler.has_value(); }
  static ScriptHostPorts& Ports();
  // The key under which a Lua bundle of `dir` is registered ("lua", "lua_game_ui").
  static std::string BundleKey(const std::string& dir);

 private:
  void CreateState();
  void LoadLibs();
  void InitLuaLoad();
  engine::Routine LoadLuaBundle();
  void OnLuaLoadFinish();
  bool StartMain();
  bool CallMain();
  void StartLooper();
  void StartLiveReload();

  lua::FileLoader _loader;
  std::unique_ptr<lua::State> _luaState;
  engine::Handle<lua::Looper> _luaLooper;
  engine::Handle<lua::LiveReload> _liveReload;
  std::optional<lua::Ref> _profiler;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);  // routines check it
};

// Records of the script-side value inspector (filled by scripts and tools).
struct LuaValueInfo {
  std::string name, valueType, valueStr;
  bool isValue = false;
};
struct LuaFileInfo {
  std::string FileMd5, FullFileName, SourceDir;
};
