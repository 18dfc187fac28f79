#pragma once
// The boot's partners: the updater, the asset system, the advert service and
// the script host. The boot reaches them only through this table, which the
// composition (the player, a test) fills in before the host starts; a missing
// entry is a partner that completes at once.
#include <functional>
#include <memory>
#include <string>

#include "app/script_mgr.h"
#include "engine/routine.h"

// The asset system's initialise request: completes later with an empty or
// non-empty error, and is given back with Release.
class BootAssetRequest : public engine::AsyncOperation {
 public:
  virtual std::string error() const = 0;
  virtual void Release() = 0;
};

struct BootServices {
  // Shows the update view, makes it the updater's listener and starts the
  // update; the updater queues UpdateSuccess and StartApp when done.
  std::function<void()> startUpdate;
  // vesk.Assets.runtimeMode = value.
  std::function<void(bool)> setAssetsRuntimeMode;
  // vesk.Assets.Initialize().
  std::function<std::shared_ptr<BootAssetRequest>()> initializeAssets;
  // AdHelper.CreateSDK().
  std::function<void()> createAdSdk;
  // new LuaMgr().
  std::function<std::unique_ptr<IScriptMgr>()> createScriptMgr;
};
