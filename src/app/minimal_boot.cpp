#include "app/minimal_boot.h"

#include "app/app_mgr.h"
#include "app/events.h"
#include "util/log_utils.h"

namespace {

class DoneAssetRequest final : public BootAssetRequest {
 public:
  // Done from the start, with an empty error, so code polling the request need not wait.
  bool isDone() const override { return true; }
  std::string error() const override { return ""; }
  void Release() override {}
};

// Stands in for the script host: there is no Main to run, so the scripts'
// part of the boot is over as soon as it starts.
class NoScriptMgr final : public IScriptMgr {
 public:
  void DoFile(const std::string&) override {}
  void CallFunction(const std::string&, const std::vector<std::string>&) override {}
  void StartScriptEngine() override {
    LogUtils::Log("script host: no script engine in this composition");
    // Reports both stages in the order of a real boot: scripts started, then game initialised.
    AppMgr::NotifyScriptsStarted();
    AppMgr::OnGameInited();
  }
  void StopScriptEngine() override {}
  void Reload() override {}
  void Destroy() override {}
  void AttachProfiler() override {}
  void DetachProfiler() override {}
};

}  // namespace

void FillMissingBootServices(BootServices& s) {
  if (!s.startUpdate) {
    s.startUpdate = [] {
      IEventMgr* bus = AppMgr::EventManager();
      // Static, so a second run offers the same handler again and the bus refuses the repeat.
      static const EventHandler logSuccess([](const EventPtr&) { LogUtils::Log("update: content is up to date"); });
      // Must precede the queueing: the bus refuses an event whose id has no listener. StartApp
      // likewise needs one added elsewhere.
      bus->AddListener(Events::UpdateSuccess, logSuccess);
      bus->QueueSimpleEvent(Events::UpdateSuccess);
      bus->QueueSimpleEvent(Events::StartApp);
    };
  }
  if (!s.setAssetsRuntimeMode) s.setAssetsRuntimeMode = [](bool) {};
  if (!s.initializeAssets) s.initializeAssets = [] { return std::make_shared<DoneAssetRequest>(); };
  if (!s.createAdSdk) s.createAdSdk = [] {};
  if (!s.createScriptMgr) s.createScriptMgr = [] { return std::make_unique<NoScriptMgr>(); };
}
