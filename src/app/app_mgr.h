#pragma once
// The boot of the shell, in four phases: resource update (ended by StartApp),
// asset manifest (ended by ResourceMgrInited), script start (ended when Main
// has run) and game initialisation in the scripts (ended by OnGameInited).
#include <memory>

#include "app/app_behaviour.h"
#include "app/boot_services.h"
#include "app/event_manager.h"
#include "app/script_mgr.h"

class AppMgr {
 public:
  static constexpr bool IsInDebug = false;

  static void Start();
  static void Dispose();
  static void OnGameInited();

  // The bus; created on first read when Start has not made one yet.
  static IEventMgr* EventManager();
  static IScriptMgr* ScriptManager() { return _ScriptMgr.get(); }
  // The same objects as shared references, for the scripts.
  static std::shared_ptr<IEventMgr> EventManagerShared();
  static std::shared_ptr<IScriptMgr> ScriptManagerShared() { return _ScriptMgr; }

  // The composition fills these before the host starts.
  static BootServices& Services() { return _services; }
  // The script host reports that Main has run (the end of phase 3).
  static void NotifyScriptsStarted();

 private:
  static void OnStartApp(const EventPtr& event);
  static engine::Routine StartInitAsset();
  static engine::Routine StartScriptProcess();
  static void StartScript();
  static void LogPhaseDone(const char* phase);

  static std::shared_ptr<IEventMgr> _EventMgr;
  static std::shared_ptr<IScriptMgr> _ScriptMgr;
  static bool _Init;
  static const Action _eventUpdateAction;
  static const EventHandler _onStartApp;
  static BootServices _services;
};
