#pragma once
// The log console's data: every platform log line becomes a line of `Chat`,
// with the stack trace of warnings and errors appended. The view's object
// survives scene changes. Lines logged on other threads are queued and added
// on the main thread at the next frame.
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "diagnostics/chat_list.h"
#include "engine/component.h"
#include "engine/log.h"

// The kinds of log message, as the platform names them.
enum class LogType { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };
const char* LogTypeName(LogType type);

class LogView final : public engine::Behaviour {
 public:
  const char* TypeName() const override { return "LogView"; }
  diagnostics::ChatListView Chat;

  void ApplicationOnLogMessageReceived(const std::string& message, const std::string& stackTrace, LogType kind);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  // Adds the queued lines now (the panel calls it before drawing).
  void Drain();

 private:
  struct Pending {
    LogType kind;
    std::string text, stackTrace;
  };
  struct Feed {
    std::mutex lock;
    std::vector<Pending> queue;  // guarded by lock
    std::thread::id mainThread;  // set before the listener is added, then only read
    size_t bound = 1000;         // likewise
  };
  std::shared_ptr<Feed> feed_ = std::make_shared<Feed>();
  int listener_ = -1;
};

// The stack at the point of a log call: on the main thread the running Lua
// state's traceback when a script is executing, else the native frames.
std::string CaptureStackTrace(bool onMainThread);
