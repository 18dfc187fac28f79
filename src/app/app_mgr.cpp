/*
 * Drives the boot in phases and takes it down again. Start creates the event manager and launches
 * the update; the StartApp event then leads to asset initialization, and its success leads to the
 * script engine. Each phase begins the next through an event or a routine on the AppBehaviour
 * host, so a host must exist. The services in _services are optional, and a missing one is
 * skipped.
 */
#include "app/app_mgr.h"

#include <chrono>

#include "app/app_behaviour.h"
#include "app/app_const.h"
#include "app/events.h"
#include "engine/player.h"
#include "util/log_utils.h"

std::shared_ptr<IEventMgr> AppMgr::_EventMgr;
std::shared_ptr<IScriptMgr> AppMgr::_ScriptMgr;
bool AppMgr::_Init = false;
BootServices AppMgr::_services;

// Kept as one constant so that binding and unbinding pass the same delegate. It reads _EventMgr
// when called and so follows a replaced manager.
const Action AppMgr::_eventUpdateAction = Action([] {
  if (_EventMgr) _EventMgr->Update(AppConst::EventMaxTime);
});
const EventHandler AppMgr::_onStartApp = EventHandler(&AppMgr::OnStartApp);

namespace {
// When the current boot phase began, for the operators' timing lines.
std::chrono::steady_clock::time_point g_phaseStart;
}  // namespace

void AppMgr::LogPhaseDone(const char* phase) {
  auto now = std::chrono::steady_clock::now();
  long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - g_phaseStart).count();
  LogUtils::Log("boot: {0} done in {1} ms", phase, ms);
  // Restarting the clock makes each line cover one phase: ends at 300 and 500 ms log 300 and 200.
  g_phaseStart = now;
}

IEventMgr* AppMgr::EventManager() { return EventManagerShared().get(); }

std::shared_ptr<IEventMgr> AppMgr::EventManagerShared() {
  // The leading :: is needed because the member function EventManager hides the class name.
  if (!_EventMgr) _EventMgr = std::make_shared<::EventManager>();
  return _EventMgr;
}

void AppMgr::Start() {
  if (auto* p = engine::Player::Current()) {
    p->application().SetRunInBackground(true);
    p->application().SetSleepTimeout(engine::kSleepTimeoutNeverSleep);
  }
  _Init = true;
  g_phaseStart = std::chrono::steady_clock::now();
  _EventMgr = std::make_shared<::EventManager>();
  AppBehaviour::BindUpdateAction(_eventUpdateAction);
  // Registered before the updater starts, so a StartApp event raised at once is not missed.
  _EventMgr->AddListener(Events::StartApp, _onStartApp);
  if (_services.setAssetsRuntimeMode) _services.setAssetsRuntimeMode(true);
  if (_services.startUpdate) {
    _services.startUpdate();
  } else {
    // No updater in this composition: the update is done at once.
    _EventMgr->QueueSimpleEvent(Events::StartApp);
  }
}

void AppMgr::OnStartApp(const EventPtr&) {
  LogPhaseDone("update");
  if (_services.createAdSdk) _services.createAdSdk();
  AppBehaviour::StartCorotuneGlobal(StartInitAsset());
}

engine::Routine AppMgr::StartInitAsset() {
  // Moves the rest out of the StartApp dispatch that launched this routine.
  co_await engine::NextFrame{};
  std::shared_ptr<BootAssetRequest> request =
      _services.initializeAssets ? _services.initializeAssets() : nullptr;
  if (request) co_await *request;
  // No request counts as success.
  if (!request || request->error().empty()) {
    LogPhaseDone("assets");
    EventManager()->TriggerEvent(std::make_shared<SimpleEventData>(Events::ResourceMgrInited, 0.0));
    AppBehaviour::UnbindUpdateAction(_eventUpdateAction);
    EventManager()->RemoveListener(Events::StartApp, _onStartApp);
    AppBehaviour::StartCorotuneGlobal(StartScriptProcess());
  } else {
    // The listener and update action stay in place, so another StartApp event can run this phase
    // again.
    request->Release();
    EventManager()->TriggerEvent(std::make_shared<ErrorEvent>("key.UI_AssetManifestError", Events::AssetManifestError));
  }
}

engine::Routine AppMgr::StartScriptProcess() {
  co_await engine::WaitFrames{2};
  StartScript();
}

void AppMgr::StartScript() {
  if (!_services.createScriptMgr) {
    NotifyScriptsStarted();
    return;
  }
  _ScriptMgr = _services.createScriptMgr();
  if (_ScriptMgr) _ScriptMgr->StartScriptEngine();
}

void AppMgr::NotifyScriptsStarted() { LogPhaseDone("scripts"); }

void AppMgr::OnGameInited() {
  LogPhaseDone("game");
  EventManager()->TriggerEvent(std::make_shared<SimpleEventData>(Events::GameInited, 0.0));
}

void AppMgr::Dispose() {
  if (!_Init) return;
  // Sent while the script engine still runs, so its listeners can react.
  if (_EventMgr) _EventMgr->TriggerEvent(std::make_shared<SimpleEventData>(Events::ApplicationQuit, 0.0));
  if (_ScriptMgr) {
    _ScriptMgr->StopScriptEngine();
    _ScriptMgr->Destroy();
    _ScriptMgr.reset();
  }
  _Init = false;
}
