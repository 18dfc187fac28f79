/*
 * Walks the application's start-up frame by frame with services the test controls. The Boot
 * fixture installs lambdas that write to one trace and, once the update phase starts, adds
 * listeners that record event ids. A test moves the boot on by queuing the update's events,
 * marking the asset request as done and stepping the player. The last test does without the
 * fixture, because it has to read the event bus before a host has started.
 */
#include "app/events.h"
#include "host_fixture.h"
#include "support/log_capture.h"

using testing_support::LogCapture;

namespace {

// Finishes or fails when the test sets done and err, and counts Release calls so that a failed
// boot can be checked for giving it back once.
class FakeAssetRequest final : public BootAssetRequest {
 public:
  bool isDone() const override { return done; }
  std::string error() const override { return err; }
  void Release() override { ++released; }
  bool done = false;
  std::string err;
  int released = 0;
};

// Records only the start, the stop and the destruction. The trace is borrowed from the fixture and
// must outlive this object.
class FakeScriptMgr final : public IScriptMgr {
 public:
  explicit FakeScriptMgr(std::vector<std::string>* trace) : trace(trace) {}
  void DoFile(const std::string&) override {}
  void CallFunction(const std::string&, const std::vector<std::string>&) override {}
  void StartScriptEngine() override { trace->push_back("StartScriptEngine"); }
  void StopScriptEngine() override { trace->push_back("StopScriptEngine"); }
  void Reload() override {}
  void Destroy() override { trace->push_back("Destroy"); }
  void AttachProfiler() override {}
  void DetachProfiler() override {}
  std::vector<std::string>* trace;
};

// The boot with partners the test controls.
class Boot : public HostTest {
 protected:
  // Replaces the base SetUp without calling it, because that one would fill in other services. The
  // services must be in place before the first Step starts the boot.
  void SetUp() override {
    BootServices& s = AppMgr::Services();
    s = BootServices{};
    s.startUpdate = [this] {
      trace.push_back("update started");
      // Added here and not in SetUp: starting the host replaces the event bus, and listeners on
      // the earlier one would be lost with it.
      AppMgr::EventManager()->AddListener(Events::UpdateSuccess, onSuccess);
      AppMgr::EventManager()->AddListener(Events::ResourceMgrInited, onEvent);
      AppMgr::EventManager()->AddListener(Events::AssetManifestError, onEvent);
      AppMgr::EventManager()->AddListener(Events::GameInited, onEvent);
      AppMgr::EventManager()->AddListener(Events::ApplicationQuit, onEvent);
    };
    s.setAssetsRuntimeMode = [this](bool v) { trace.push_back(v ? "runtimeMode" : "editorMode"); };
    s.initializeAssets = [this] {
      trace.push_back("Initialize");
      // Shares the fixture's request, so a test can still change done and err after the boot has
      // received it.
      return request;
    };
    s.createAdSdk = [this] { trace.push_back("CreateSDK"); };
    s.createScriptMgr = [this] { return std::make_unique<FakeScriptMgr>(&trace); };
    hostNode = engine::Node::Create("AppBehaviour");
    host = hostNode->AddComponent<AppBehaviour>();
  }
  // Only queues the two events; the next Step delivers them in this order. It must come after the
  // first Step, since the bus drops an event that has no listener when it is queued.
  void FinishUpdate() {
    AppMgr::EventManager()->QueueSimpleEvent(Events::UpdateSuccess);
    AppMgr::EventManager()->QueueSimpleEvent(Events::StartApp);
  }
  std::vector<std::string> trace;
  std::vector<uint32_t> events;
  EventHandler onSuccess{[this](const EventPtr&) { trace.push_back("UpdateSuccess"); }};
  EventHandler onEvent{[this](const EventPtr& e) { events.push_back(e->GetEventType()); }};
  std::shared_ptr<FakeAssetRequest> request = std::make_shared<FakeAssetRequest>();
};

}  // namespace

TEST_F(Boot, RunsThePhasesInOrderFrameByFrame) {
  LogCapture log;
  player->Step();  // host start: phase 1
  EXPECT_EQ(trace, (std::vector<std::string>{"runtimeMode", "update started"}));
  EXPECT_TRUE(player->application().runInBackground());
  EXPECT_EQ(player->application().sleepTimeout(), engine::kSleepTimeoutNeverSleep);
  FinishUpdate();
  player->Step();  // the pump delivers UpdateSuccess, then StartApp
  EXPECT_EQ(trace.back(), "CreateSDK");
  EXPECT_EQ(trace[trace.size() - 2], "UpdateSuccess");
  player->Step();  // one frame later the manifest is requested
  EXPECT_EQ(trace.back(), "Initialize");
  // The boot keeps waiting while the request is not done, however many frames pass, and makes no
  // script host.
  player->Step(3);
  EXPECT_EQ(AppMgr::ScriptManager(), nullptr);
  request->done = true;
  player->Step();  // manifest ready: ResourceMgrInited, pump unbound
  EXPECT_EQ(events, (std::vector<uint32_t>{Events::ResourceMgrInited}));
  EXPECT_EQ(AppMgr::ScriptManager(), nullptr);
  player->Step(2);  // two frames later the script host starts
  ASSERT_NE(AppMgr::ScriptManager(), nullptr);
  EXPECT_EQ(trace.back(), "StartScriptEngine");

  // After the asset phase the bus is no longer pumped.
  int late = 0;
  EventHandler lateHandler([&](const EventPtr&) { ++late; });
  // The listener makes the bus accept the event, so the zero below comes from the missing pump and
  // not from a drop at queuing.
  AppMgr::EventManager()->AddListener(Events::RetryUpdate, lateHandler);
  AppMgr::EventManager()->QueueSimpleEvent(Events::RetryUpdate);
  player->Step(3);
  EXPECT_EQ(late, 0);

  AppMgr::OnGameInited();
  // The event is recorded without a Step in between, so it does not depend on the pump, which is
  // unbound by now.
  EXPECT_EQ(events.back(), Events::GameInited);
  for (const char* phase : {"update", "assets", "game"})
    EXPECT_EQ(log.Count(engine::LogLevel::Info, std::string("boot: ") + phase + " done in "), 1) << phase;

  player->QuitNow();  // quit notice: ApplicationQuit, then the script host stops
  EXPECT_EQ(events.back(), Events::ApplicationQuit);
  EXPECT_EQ(trace, (std::vector<std::string>{"runtimeMode", "update started", "UpdateSuccess", "CreateSDK",
                                             "Initialize", "StartScriptEngine", "StopScriptEngine", "Destroy"}));
  EXPECT_EQ(AppMgr::ScriptManager(), nullptr);
  AppMgr::Dispose();  // twice: nothing
  EXPECT_EQ(trace.size(), 8u);
}

TEST_F(Boot, AFailedManifestStopsTheBootAndKeepsThePump) {
  player->Step();
  FinishUpdate();
  // Set before the boot asks for the request, so it arrives already failed. In a good boot the
  // script host would be running by the sixth step, so its absence below means the boot has
  // stopped.
  request->done = true;
  request->err = "no manifest";
  player->Step(6);
  EXPECT_EQ(events, (std::vector<uint32_t>{Events::AssetManifestError}));
  EXPECT_EQ(request->released, 1);
  EXPECT_EQ(AppMgr::ScriptManager(), nullptr);
  // The pump is still bound: queued events are still delivered.
  int retries = 0;
  EventHandler h([&](const EventPtr&) { ++retries; });
  AppMgr::EventManager()->AddListener(Events::RetryUpdate, h);
  AppMgr::EventManager()->QueueSimpleEvent(Events::RetryUpdate);
  player->Step();
  EXPECT_EQ(retries, 1);
}

TEST(AppMgrAlone, TheBusReadBeforeStartIsReplacedByStart) {
  // Clears what an earlier test may have left, so the bus read below does not come from a previous
  // boot.
  AppMgr::Dispose();
  AppMgr::Services() = BootServices{};
  testing_support::TestPlayer player;
  IEventMgr* early = AppMgr::EventManager();
  int calls = 0;
  EventHandler h([&](const EventPtr&) { ++calls; });
  early->AddListener(Events::GameInited, h);
  engine::Node::Create("AppBehaviour")->AddComponent<AppBehaviour>();
  player->Step();
  // The old pointer is only compared: nothing here keeps that bus alive.
  EXPECT_NE(AppMgr::EventManager(), early);
  AppMgr::OnGameInited();
  // The listener stayed with the replaced bus, so the event never reaches it.
  EXPECT_EQ(calls, 0);
  // There is no fixture to tidy up, so the shared manager is disposed by hand while the player
  // still exists.
  AppMgr::Dispose();
}
