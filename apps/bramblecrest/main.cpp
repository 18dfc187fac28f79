// The desktop player.
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "app/app_behaviour.h"
#include "app/app_mgr.h"
#include "app/app_settings.h"
#include "app/lua_mgr.h"
#include "command_line.h"
#include "composition.h"
#include "debug_option.h"
#include "engine/node.h"
#include "lua/state.h"
#include "shell/script_surface.h"
#include "shell/startup.h"
#include "util/log_utils.h"

namespace {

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
  if (!out) {
    std::fprintf(stderr, "bramblecrest: cannot write %s\n", path.c_str());
    return 1;
  }
  return 0;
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
    return 0;
  }
  engine::platform_log::SetMinLevel(cl.logLevel);
  engine::Player player(cl.player);
  if (!cl.scriptDocs.empty()) return WriteScriptDocs(cl.scriptDocs);
  if (!engine::platform_log::SetFile(cl.player.folders.persistent + "/bramblecrest.log"))
    LogUtils::LogWarning("cannot open the log file in {0}", cl.player.folders.persistent);

  RegisterShellTypes();
  AppSettings::LoadFile(cl.player.folders.data);
  // The game server's address reaches the scripts through their environment.
  if (!cl.gameServer.empty()) ::setenv("BC_GAME_SERVER", cl.gameServer.c_str(), 1);
  for (const auto& [key, value] : cl.settings) AppSettings::Set(key, value);

  const bool exec = !cl.execFile.empty();
  if (exec && !std::ifstream(cl.execFile)) {
    std::fprintf(stderr, "bramblecrest: cannot read %s\n", cl.execFile.c_str());
    return 1;
  }
  if (exec) {
    // The host lives, but nothing boots: the update never starts.
    AppMgr::Services() = BootServices{};
    AppMgr::Services().startUpdate = [] {};
  } else {
    ComposeBoot(AppMgr::Services());
    InstallScriptHost(AppMgr::Services());
    if (!InstallDebugger(cl.debugPort)) return 2;
  }

  // The first scene: the application host, which starts the boot.
  engine::Node* host = engine::Node::Create("AppBehaviour");
  host->AddComponent<AppBehaviour>();

  std::unique_ptr<LuaMgr> script;
  if (exec) {
    InstallScriptHost(AppMgr::Services());
    if (!InstallDebugger(cl.debugPort)) return 2;
    script = std::make_unique<LuaMgr>();
    if (!script->RunFile(cl.execFile)) {
      std::fprintf(stderr, "bramblecrest: %s raised a Lua error\n", cl.execFile.c_str());
      script.reset();
      return 1;
    }
  } else {
    LogUtils::Log("bramblecrest: platform {0}, persistent folder {1}", engine::PlatformName(cl.player.platform),
                  cl.player.folders.persistent);
  }
  int status = player.Run();
  if (script) script->StopScriptEngine();
  LogUtils::Log("bramblecrest: quit after {0} frames", player.time().frameCount);
  engine::platform_log::SetFile("");
  return status;
}
