#pragma once
// The application host: the one object through which the engine drives the
// shell. It starts the boot, runs bound per-frame actions, dispatches actions
// queued from any thread on the main thread, relays the Escape key and the
// focus, pause and quit notices, and owns routines that outlive scene changes.
#include <mutex>
#include <vector>

#include "engine/component.h"
#include "engine/delegate.h"

using Action = engine::Delegate<void()>;
using BoolAction = engine::Delegate<void(bool)>;

class AppBehaviour final : public engine::Behaviour {
 public:
  static constexpr int MaxActionQueue = 2;

  const char* TypeName() const override { return "AppBehaviour"; }

  // The live host, or null (before it exists and after the quit notice).
  static AppBehaviour* Instance() { return _instance; }

  // Safe from any thread: runs on the main thread during the next dispatch.
  void QueueAction(Action action);
  void Quit();

  static void QuitApp();
  static void AddEscapeKeyDownListener(const Action& a);
  static void RemoveEscapeKeyDownListener(const Action& a);
  static void AddQuitAppListener(const Action& a);
  static void RemoveQuitAppListener(const Action& a);
  static void AddAppFocusListener(const BoolAction& a);
  static void RemoveAppFocusListener(const BoolAction& a);
  static void AddAppPauseListener(const BoolAction& a);
  static void RemoveAppPauseListenerr(const BoolAction& a);
  static void BindUpdateAction(const Action& a);
  static void UnbindUpdateAction(const Action& a);
  static engine::RoutineHandle StartCorotuneGlobal(engine::Routine routine);

  // Engine notices.
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnApplicationFocus(bool focused) override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;
  void OnDestroy() override;

 private:
  void AppStart();
  void DispatchQueuedActions();

  // The queues are filled from other threads; this lock is held for the
  // enqueue and for the swap-and-empty, never while actions run.
  std::mutex _queueLock;
  std::vector<Action> _ActionQueueList[MaxActionQueue];  // guarded by _queueLock
  int _activeQueue = 0;                                   // guarded by _queueLock
  bool _isHost = false;

  engine::HandlerChain<> _updateAction;
  engine::HandlerChain<> _onEscapeKeyDown;
  engine::HandlerChain<bool> _onAppFocus;
  engine::HandlerChain<bool> _onAppPause;
  engine::HandlerChain<> _onAppQuit;

  static AppBehaviour* _instance;  // main thread only
};
