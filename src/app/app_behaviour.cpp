/*
 * Hosts the application as a single engine object that survives scene loads and forwards engine
 * notices to whoever registered for them. The first object to wake becomes the host and is
 * published through _instance; later ones destroy themselves. Static entry points go through that
 * pointer and do nothing while it is null, so callers need not check for a host. Start hands over
 * to AppMgr, Update drives the per-frame work, and the quit notice clears the pointer before
 * AppMgr is disposed.
 */
#include "app/app_behaviour.h"

#include "app/app_mgr.h"
#include "engine/input.h"
#include "engine/node.h"
#include "engine/player.h"

AppBehaviour* AppBehaviour::_instance = nullptr;

void AppBehaviour::Awake() {
  // A duplicate leaves here with _isHost still false, so its later Start, Update and quit notices
  // are ignored.
  if (_instance) {
    node()->Destroy();
    return;
  }
  _isHost = true;
  // Room for 32 actions is set aside up front; a busier frame simply makes the vector grow.
  for (auto& q : _ActionQueueList) q.reserve(32);
  _activeQueue = 0;
  if (auto* p = engine::Player::Current()) p->application().SetRunInBackground(true);
  _instance = this;
  node()->DontDestroyOnLoad();
}

void AppBehaviour::Start() {
  if (_isHost) AppStart();
}

void AppBehaviour::AppStart() { AppMgr::Start(); }

void AppBehaviour::QueueAction(Action action) {
  std::lock_guard<std::mutex> guard(_queueLock);
  _ActionQueueList[_activeQueue].push_back(std::move(action));
}

// The order matters: an action queued by an update or Escape handler still runs in this frame,
// because the queue is drained last.
void AppBehaviour::Update() {
  if (!_isHost) return;
  if (!_updateAction.empty()) _updateAction.Invoke();
  auto* player = engine::Player::Current();
  if (player && player->input().GetKeyDown(engine::KeyCode::Escape) && !_onEscapeKeyDown.empty())
    _onEscapeKeyDown.Invoke();
  DispatchQueuedActions();
}

void AppBehaviour::DispatchQueuedActions() {
  std::vector<Action>* drained;
  {
    std::lock_guard<std::mutex> guard(_queueLock);
    if (_ActionQueueList[_activeQueue].empty()) return;
    drained = &_ActionQueueList[_activeQueue];
    // With two queues the index goes 0, 1, 0. An action queued while the drained ones run lands in
    // the other queue and waits for the next Update, so self-queuing actions cannot keep this loop
    // going.
    _activeQueue = (_activeQueue + 1) % MaxActionQueue;
    // Normally empty already; holds what a failed dispatch left behind.
    _ActionQueueList[_activeQueue].clear();
  }
  // Producers now fill the other queue, so the drained one is ours alone. An
  // action that throws leaves the rest here, never to run: the next swap
  // empties this queue before it becomes active again.
  for (size_t i = 0; i < drained->size(); ++i) {
    // Moved out of its slot before the call, so the callable belongs to this iteration and is
    // released at its end. Empty delegates are skipped.
    Action action = std::move((*drained)[i]);
    if (action) action();
  }
  drained->clear();
}

void AppBehaviour::Quit() {
  if (auto* p = engine::Player::Current()) p->application().Quit();
}

void AppBehaviour::QuitApp() {
  if (_instance) _instance->Quit();
}

void AppBehaviour::AddEscapeKeyDownListener(const Action& a) {
  if (_instance) _instance->_onEscapeKeyDown.Add(a);
}
void AppBehaviour::RemoveEscapeKeyDownListener(const Action& a) {
  if (_instance) _instance->_onEscapeKeyDown.Remove(a);
}
void AppBehaviour::AddQuitAppListener(const Action& a) {
  if (_instance) _instance->_onAppQuit.Add(a);
}
void AppBehaviour::RemoveQuitAppListener(const Action& a) {
  if (_instance) _instance->_onAppQuit.Remove(a);
}
void AppBehaviour::AddAppFocusListener(const BoolAction& a) {
  if (_instance) _instance->_onAppFocus.Add(a);
}
void AppBehaviour::RemoveAppFocusListener(const BoolAction& a) {
  if (_instance) _instance->_onAppFocus.Remove(a);
}
void AppBehaviour::AddAppPauseListener(const BoolAction& a) {
  if (_instance) _instance->_onAppPause.Add(a);
}
// Scripts see this exact spelling, since app_lua.cpp registers the same name; rename both
// together.
void AppBehaviour::RemoveAppPauseListenerr(const BoolAction& a) {
  if (_instance) _instance->_onAppPause.Remove(a);
}
void AppBehaviour::BindUpdateAction(const Action& a) {
  // Empty delegates are turned away here, unlike in the listener functions above.
  if (_instance && a) _instance->_updateAction.Add(a);
}
void AppBehaviour::UnbindUpdateAction(const Action& a) {
  if (_instance && a) _instance->_updateAction.Remove(a);
}

engine::RoutineHandle AppBehaviour::StartCorotuneGlobal(engine::Routine routine) {
  // Without a host the routine is never started and the caller gets a default handle.
  if (!_instance) return {};
  return _instance->StartRoutine(std::move(routine));
}

void AppBehaviour::OnApplicationFocus(bool focused) {
  if (_isHost && !_onAppFocus.empty()) _onAppFocus.Invoke(focused);
}

void AppBehaviour::OnApplicationPause(bool paused) {
  if (_isHost && !_onAppPause.empty()) _onAppPause.Invoke(paused);
}

void AppBehaviour::OnApplicationQuit() {
  if (!_isHost || _instance != this) return;
  if (!_onAppQuit.empty()) _onAppQuit.Invoke();
  // Cleared after the quit listeners ran but before Dispose, so static calls made during the
  // teardown find no host and do nothing.
  _instance = nullptr;
  AppMgr::Dispose();
}

void AppBehaviour::OnDestroy() {
  // The host's own destruction does nothing further, but a host torn down
  // without a quit notice (tests) must not leave a dangling instance.
  if (_instance == this) _instance = nullptr;
}
