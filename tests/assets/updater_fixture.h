#pragma once
// The updater on a headless player: content built by bcpack into temporary
// packaged and release folders, an application host that runs the boot's
// event pump, and recorders for the listener's calls and the queued events.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/app_behaviour.h"
#include "app/app_mgr.h"
#include "app/events.h"
#include "app/minimal_boot.h"
#include "assets/assets.h"
#include "assets/downloader.h"
#include "assets/network_monitor.h"
#include "assets/support/release_check.h"
#include "assets/support/temp_dir.h"
#include "assets/updater.h"
#include "assets/versions.h"
#include "engine/node.h"
#include "engine/player.h"
#include "support/log_capture.h"

namespace updater_test {

namespace fs = std::filesystem;

using testsupport::Noise;

class Recorder final : public vesk::IUpdater {
 public:
  void OnStart() override { ++starts; }
  void OnMessage(const std::string& msg) override { messages.push_back(msg); }
  void OnProgress(float p) override { progress.push_back(p); }
  void OnVersion(const std::string& ver) override { versions.push_back(ver); }
  void OnClear() override { ++clears; }
  int starts = 0, clears = 0;
  std::vector<std::string> messages, versions;
  std::vector<float> progress;
};

struct Delivered {
  uint32_t id;
  std::string msg;  // of an ErrorEvent
};

class UpdaterTest : public ::testing::Test {
 protected:
  static constexpr const char* kRelease = "zr_windows_release";

  void SetUp() override {
    fs::copy(testsupport::FixtureSource(), tmp / "src", fs::copy_options::recursive);
    vesk::Versions::Reset();
    vesk::Assets::Clear();
  }
  void TearDown() override { Quit(); }
  // Ends the player as a quit (or a kill) would; the update folder stays for the next launch.
  void Quit() {
    AppMgr::Dispose();
    AppMgr::Services() = BootServices{};
    player.reset();
    vesk::Versions::Reset();
    vesk::Assets::Clear();
    updater = nullptr;
    downloader = nullptr;
  }
  // A next launch with fresh records.
  void Relaunch(const std::string& streaming, const std::string& baseURL) {
    Quit();
    events.clear();
    recorder = Recorder{};
    log.Clear();
    Launch(streaming, baseURL);
  }

  // bcpack of tmp/src into tmp/<out>.
  void Build(const std::string& out, const std::string& options) {
    std::string output;
    ASSERT_EQ(testsupport::RunBcpack("--source " + (tmp / "src") + " --out " + (tmp / out) + " " + options, &output), 0)
        << output;
  }
  std::string FileUrl(const std::string& out) const { return "file://" + (tmp / out) + "/"; }
  std::string Dlc() const { return tmp / "persist/DLC/"; }

  // A player over `streaming`, the updater (its content at `baseURL`) beside
  // the host; the host's start runs the boot, which starts the update.
  void Launch(const std::string& streaming, const std::string& baseURL,
              std::function<void(vesk::Updater&)> configure = nullptr) {
    engine::PlayerOptions options;
    options.folders = {tmp / "data", streaming, tmp / "persist"};
    player = std::make_unique<engine::Player>(options);
    player->application().SetReachabilityOverride(reachability);

    BootServices& s = AppMgr::Services();
    s = BootServices{};
    s.startUpdate = [this] {
      for (uint32_t id : {Events::UpdateSuccess, Events::StartApp, Events::UpdateFail, Events::NetNotConnect,
                          Events::RetryNotInWifi, Events::DickFull, Events::NeedUpdateApp, Events::ResumeUpdate})
        AppMgr::EventManager()->AddListener(id, record);
      updater->listener = &recorder;
      updater->Init();
    };
    FillMissingBootServices(s);

    engine::Node* node = engine::Node::Create("Updater");
    downloader = node->AddComponent<vesk::Downloader>();
    // Short pauses keep retries quick; their growth is the downloader's own business.
    downloader->retryDelayMin = 0.01;
    downloader->retryDelayMax = 0.05;
    node->AddComponent<vesk::NetworkMonitor>();
    updater = node->AddComponent<vesk::Updater>();
    updater->baseURL = baseURL;
    if (configure) configure(*updater);
    engine::Node::Create("AppBehaviour")->AddComponent<AppBehaviour>();
  }

  // Frames in real time (transfers run on other threads) until `done`.
  bool RunUntil(const std::function<bool()>& done, double seconds = 8) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done() && std::chrono::steady_clock::now() < until) {
      player->Step(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }
  void RunFrames(int frames) {
    for (int i = 0; i < frames; ++i) {
      player->Step(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  int Count(uint32_t id) const {
    int n = 0;
    for (const auto& e : events) n += e.id == id;
    return n;
  }
  const Delivered* First(uint32_t id) const {
    for (const auto& e : events)
      if (e.id == id) return &e;
    return nullptr;
  }
  bool Finished() const { return Count(Events::StartApp) > 0; }
  std::vector<uint32_t> Ids() const {
    std::vector<uint32_t> ids;
    for (const auto& e : events) ids.push_back(e.id);
    return ids;
  }
  // Names of the files the updater queued for download, in order.
  std::vector<std::string> Fetched() const {
    std::vector<std::string> names;
    const std::string mark = "开始下载:";
    for (const auto& l : log.lines())
      if (l.text.find(mark) != std::string::npos) {
        auto from = l.text.find(mark) + mark.size();
        names.push_back(l.text.substr(from, l.text.find(",SavePath:") - from));
      }
    return names;
  }
  // Position of the first log line holding `text`, or -1.
  int LogIndex(const std::string& text) const {
    auto lines = log.lines();
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i].text.find(text) != std::string::npos) return static_cast<int>(i);
    return -1;
  }

  // The update folder holds exactly the release folder's content (see release_check.h).
  void ExpectMatchesServer(const std::string& release) {
    EXPECT_EQ(testsupport::DifferencesFromRelease(Dlc(), tmp / release), std::vector<std::string>{});
  }

  testsupport::TempDir tmp;
  testing_support::LogCapture log;
  std::optional<engine::NetworkReachability> reachability = engine::NetworkReachability::ReachableViaLocalAreaNetwork;
  std::unique_ptr<engine::Player> player;
  vesk::Updater* updater = nullptr;
  vesk::Downloader* downloader = nullptr;
  Recorder recorder;
  std::vector<Delivered> events;
  EventHandler record = EventHandler([this](const EventPtr& e) {
    auto* error = dynamic_cast<const ErrorEvent*>(e.get());
    events.push_back({e->GetEventType(), error ? error->Msg : std::string()});
  });
};

}  // namespace updater_test
