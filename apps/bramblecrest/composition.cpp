#include "composition.h"

#include <memory>

#include "app/app_const.h"
#include "app/app_mgr.h"
#include "app/app_settings.h"
#include "app/events.h"
#include "app/lua_mgr.h"
#include "app/minimal_boot.h"
#include "assets/assets.h"
#include "assets/downloader.h"
#include "assets/network_monitor.h"
#include "assets/updater.h"
#include "boot_watch.h"
#include "engine/node.h"
#include "engine/player.h"
#include "services/boot_hooks.h"
#include "startview/update_view.h"
#include "util/log_utils.h"

namespace {

// The update view on screen, and the progress in the log in quarters so that
// a long download stays readable headless (the updater logs its texts itself).
class UpdateLog final : public vesk::IUpdater {
 public:
  void OnStart() override {
    nextQuarter_ = 1;
    view_.OnStart();
  }
  void OnMessage(const std::string& msg) override { view_.OnMessage(msg); }
  void OnProgress(float progress) override {
    view_.OnProgress(progress);
    if (progress * 4 < static_cast<float>(nextQuarter_)) return;
    while (progress * 4 >= static_cast<float>(nextQuarter_) && nextQuarter_ <= 4) ++nextQuarter_;
    LogUtils::Log("update: {0}%", static_cast<int>(progress * 100));
  }
  void OnVersion(const std::string& ver) override {
    view_.OnVersion(ver);
    LogUtils::Log("update: content version {0}", ver);
  }
  void OnClear() override {
    nextQuarter_ = 1;
    view_.OnClear();
  }

 private:
  UpdateView view_;  // made when the boot starts the update, on the boot's bus
  int nextQuarter_ = 1;
};

// Why the boot waits, for a headless operator, beside the prompt's own text.
struct Prompt {
  uint32_t id;
  const char* name;
  const char* meaning;
};
constexpr Prompt kPrompts[] = {
    {Events::UpdateFail, "UpdateFail", "the content server could not be read; the update waits for RetryUpdate"},
    {Events::NetNotConnect, "NetNotConnect", "the network is gone; the update waits for it or for RetryUpdate"},
    {Events::RetryNotInWifi, "RetryNotInWifi", "carrier network; the download waits for RetryWithoutWifi"},
    {Events::DickFull, "DickFull", "the device's storage refused the content"},
    {Events::NeedUpdateApp, "NeedUpdateApp", "this application is too old for the content; install the new one"},
};

std::string ContentServer() {
  vesk::Updater* updater = vesk::Updater::Instance();
  return updater ? updater->baseURL : AppSettings::Get("baseURL", AppConst::ResOSS());
}

void LogPrompt(const EventPtr& event) {
  for (const Prompt& p : kPrompts) {
    if (p.id != event->GetEventType()) continue;
    auto* error = dynamic_cast<const ErrorEvent*>(event.get());
    if (error) LogUtils::LogWarning("update: {0}: {1} ({2})", p.name, error->Msg, p.meaning);
    else LogUtils::LogWarning("update: {0}: {1}", p.name, p.meaning);
    if (p.id == Events::UpdateFail)
      LogUtils::LogError("update: the content server {0} could not be read. Start it, point --content-url at it, or "
                         "run the packaged content without an update: --no-update",
                         ContentServer());
  }
}

// The manifest request as the boot sees it.
class ManifestBootRequest final : public BootAssetRequest {
 public:
  explicit ManifestBootRequest(std::shared_ptr<vesk::ManifestRequest> request) : request_(std::move(request)) {}
  bool isDone() const override { return request_->isDone(); }
  float progress() const override { return request_->progress(); }
  std::string error() const override { return request_->error; }
  void Release() override { request_->Release(); }

 private:
  std::shared_ptr<vesk::ManifestRequest> request_;
};

}  // namespace

void ComposeBoot(BootServices& services, const DevOptions& dev) {
  if (dev.noUpdate) {
    // Offline as far as the update is concerned: the packaged content is
    // copied in when newer and the content server is never asked.
    if (engine::Player* player = engine::Player::Current())
      player->application().SetReachabilityOverride(engine::NetworkReachability::NotReachable);
    LogUtils::Log("update: --no-update: running the packaged content, the content server is not asked");
  } else if (AppSettings::Get("baseURL", "").empty()) {
    LogUtils::LogWarning("update: no content server given (--content-url); using the built-in address {0}",
                         AppConst::ResOSS());
  }
  // The first scene: the updater with its companions, next to the host.
  engine::Node* node = engine::Node::Create("Updater");
  node->AddComponent<vesk::Downloader>();
  node->AddComponent<vesk::NetworkMonitor>();
  node->AddComponent<vesk::Updater>();

  const EventHandler logPrompt(&LogPrompt);
  const bool offline = dev.noUpdate;
  const EventHandler logSuccess([offline](const EventPtr&) {
    LogUtils::Log("update: content is up to date");
    // The game itself sees the real network.
    if (engine::Player* player = engine::Player::Current(); player && offline)
      player->application().SetReachabilityOverride(std::nullopt);
  });
  // The view lives with the boot's services: the game-init screen goes only when the game is ready.
  auto updateLog = std::make_shared<std::unique_ptr<UpdateLog>>();
  services.startUpdate = [updateLog, logPrompt, logSuccess] {
    for (const Prompt& p : kPrompts) AppMgr::EventManager()->AddListener(p.id, logPrompt);
    AppMgr::EventManager()->AddListener(Events::UpdateSuccess, logSuccess);
    engine::Node* watch = engine::Node::Create("BootWatch");
    watch->DontDestroyOnLoad();
    watch->AddComponent<BootWatch>()->Watch(ContentServer());
    vesk::Updater* updater = vesk::Updater::Instance();
    if (!updater) {
      LogUtils::LogError("update: no updater in the first scene");
      return;
    }
    *updateLog = std::make_unique<UpdateLog>();
    updater->listener = updateLog->get();
    updater->Init();
  };
  services.setAssetsRuntimeMode = [](bool value) { vesk::Assets::runtimeMode = value; };
  services.initializeAssets = [] { return std::make_shared<ManifestBootRequest>(vesk::Assets::Initialize()); };
  InstallServiceBootHooks(services);
  if (!dev.source.empty()) LuaMgr::Ports().luaSourceFolder = dev.source + "/LuaBytes";
  FillMissingBootServices(services);
}
