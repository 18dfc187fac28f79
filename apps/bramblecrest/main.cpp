// The desktop player.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "app/app_behaviour.h"
#include "app/app_mgr.h"
#include "app/app_settings.h"
#include "app/lua_mgr.h"
#include "assets/asset.h"
#include "command_line.h"
#include "composition.h"
#include "console.h"
#include "debug_option.h"
#include "diagnostics/debug_panel.h"
#include "engine/node.h"
#include "engine/scenes/resources.h"
#include "exec_run.h"
#include "scene/hud_stage/hud_stage.h"
#include "lua/state.h"
#include "screenshot.h"
#include "shell/script_surface.h"
#include "shell/startup.h"
#include "util/log_utils.h"

namespace {

// The type strings vesk.Assets.LoadAsset(path, assetType) takes.
void WriteAssetTypes(std::ostream& out) {
  RegisterShellTypes();
  out << "## Asset type strings\n\n"
         "The `assetType` of `vesk.Assets.LoadAsset` and `LoadAssetAsync`; an empty type picks one by the\n"
         "file's extension. A request that names another type logs the path, the type and the known types.\n\n";
  for (const std::string& type : vesk::AssetLoaders::Types()) out << "- `\"" << type << "\"`\n";
  out << "\n";
}

int WriteScriptDocs(const std::string& path) {
  lua::State state;
  RegisterScriptSurface(state);
  std::ofstream out(path);
  out << "# Script surface\n\n"
         "Every class, function and variable the game scripts can reach, one line per member, in\n"
         "registration order. Generated from the registrations by\n"
         "`bramblecrest --write-script-docs docs/scripting.md`; do not edit by hand. How values,\n"
         "objects, callbacks and routines cross is in docs/lua-binding.md.\n\n";
  state.registry().WriteMarkdown(out);
  WriteAssetTypes(out);
  if (!out) {
    std::fprintf(stderr, "bramblecrest: cannot write %s\n", path.c_str());
    return 1;
  }
  return 0;
}

// The console evaluates in the --exec state, or in the booted game's.
void StartConsole(LuaMgr* exec, const std::string& historyFile) {
  engine::Node* node = engine::Node::Create("LuaConsole");
  node->DontDestroyOnLoad();
  node->AddComponent<LuaConsole>()->Bind(
      [exec]() -> lua::State* {
        LuaMgr* mgr = exec ? exec : dynamic_cast<LuaMgr*>(AppMgr::ScriptManager());
        return mgr ? mgr->state() : nullptr;
      },
      historyFile);
}

// The player's own resources, copied beside the program by the build.
std::string BuiltinResourcesFolder() {
  std::error_code ec;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : (program.parent_path() / "Resources").string();
}

}  // namespace

int main(int argc, char** argv) {
  CommandLine cl;
  std::string error;
  if (!ParseCommandLine(argc, argv, cl, error)) {
    std::fprintf(stderr, "bramblecrest: %s\n(see bramblecrest --help)\n", error.c_str());
    return 2;
  }
  if (cl.help) {
    std::fputs(UsageText(), stdout);
    std::fputs(DevUsageText(), stdout);
    return 0;
  }
  engine::platform_log::SetMinLevel(cl.logLevel);
  engine::platform_log::SetMinLevel(cl.dev.gameLogLevel, engine::LogSource::Script);
  engine::Player player(cl.player);
  if (!cl.scriptDocs.empty()) return WriteScriptDocs(cl.scriptDocs);
  if (!engine::platform_log::SetFile(cl.player.folders.persistent + "/bramblecrest.log"))
    LogUtils::LogWarning("cannot open the log file in {0}", cl.player.folders.persistent);

  RegisterShellTypes();
  engine::Resources::builtinFolder = BuiltinResourcesFolder();
  AppSettings::LoadFile(cl.player.folders.data);
  // The game server's address reaches the scripts through their environment.
  if (!cl.gameServer.empty()) ::setenv("BC_GAME_SERVER", cl.gameServer.c_str(), 1);
  for (const auto& [key, value] : cl.settings) AppSettings::Set(key, value);
  int logMax = AppSettings::GetInt("LogMaxBytes", 0), logKeep = AppSettings::GetInt("LogKeepFiles", -1);
  engine::platform_log::SetFileLimit(logMax > 0 ? uint64_t(logMax) : engine::platform_log::kDefaultMaxFileBytes,
                                     logKeep >= 0 ? logKeep : engine::platform_log::kDefaultKeptFiles);

  // A console alone runs no boot; with --source it joins the running game.
  const bool exec = !cl.execFile.empty() || (cl.dev.repl && cl.dev.source.empty());
  const std::string execTarget = cl.execFile.empty() ? std::string() : ResolveExecTarget(cl.execFile, &error);
  if (!cl.execFile.empty() && execTarget.empty()) {
    std::fprintf(stderr, "bramblecrest: %s\n", error.c_str());
    return 1;
  }
  if (exec || cl.dev.hudStage) {
    // The host lives, but nothing boots: the update never starts.
    AppMgr::Services() = BootServices{};
    AppMgr::Services().startUpdate = [] {};
  } else {
    ComposeBoot(AppMgr::Services(), cl.dev);
    InstallScriptHost(AppMgr::Services());
    if (!InstallDebugger(cl.debugPort)) return 2;
  }

  // The first scene: the application host, which starts the boot.
  engine::Node* host = engine::Node::Create("AppBehaviour");
  host->AddComponent<AppBehaviour>();
  if (cl.debugPanel) DebugPanel::Open();
  if (cl.dev.hudStage) engine::Node::Create("HudStage")->AddComponent<HudStage>();

  std::unique_ptr<LuaMgr> script;
  if (exec) {
    InstallScriptHost(AppMgr::Services());
    if (!InstallDebugger(cl.debugPort)) return 2;
    script = std::make_unique<LuaMgr>();
    if (!RunExecTarget(*script, execTarget)) {
      std::fprintf(stderr, "bramblecrest: %s raised a Lua error\n", cl.execFile.c_str());
      script.reset();
      return 1;
    }
  } else {
    LogUtils::Log("bramblecrest: platform {0}, persistent folder {1}", engine::PlatformName(cl.player.platform),
                  cl.player.folders.persistent);
  }
  std::optional<Screenshot> screenshot;
  if (!cl.screenshot.empty()) screenshot.emplace(player, cl.screenshot);
  if (cl.dev.repl) StartConsole(script.get(), cl.player.folders.persistent + "/console_history");
  int status = player.Run();
  if (screenshot && !screenshot->AfterRun() && status == 0) status = 1;
  if (script) script->StopScriptEngine();
  LogUtils::Log("bramblecrest: quit after {0} frames", player.time().frameCount);
  engine::platform_log::SetFile("");
  return status;
}
