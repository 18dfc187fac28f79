// The desktop player.
#include <cstdio>

#include "app/app_behaviour.h"
#include "app/app_mgr.h"
#include "app/app_settings.h"
#include "command_line.h"
#include "composition.h"
#include "engine/node.h"
#include "util/log_utils.h"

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
  if (!engine::platform_log::SetFile(cl.player.folders.persistent + "/bramblecrest.log"))
    LogUtils::LogWarning("cannot open the log file in {0}", cl.player.folders.persistent);

  AppSettings::LoadFile(cl.player.folders.data);
  for (const auto& [key, value] : cl.settings) AppSettings::Set(key, value);

  ComposeBoot(AppMgr::Services());

  // The first scene: the application host, which starts the boot.
  engine::Node* host = engine::Node::Create("AppBehaviour");
  host->AddComponent<AppBehaviour>();

  LogUtils::Log("bramblecrest: platform {0}, persistent folder {1}", engine::PlatformName(cl.player.platform),
                cl.player.folders.persistent);
  int status = player.Run();
  LogUtils::Log("bramblecrest: quit after {0} frames", player.time().frameCount);
  engine::platform_log::SetFile("");
  return status;
}
