/*
 * Collects platform log messages and shows them as lines of Chat. The listener added in OnEnable
 * runs on the logging thread, so it only queues a Pending entry under the feed's lock; Drain later
 * moves the entries into Chat. The listener holds the feed weakly, so a message that arrives after
 * the view is gone is dropped.
 */
#include "diagnostics/log_view.h"

#include <execinfo.h>

#include <chrono>
#include <ctime>
#include <thread>

#include "engine/node.h"
#include "engine/player.h"
#include "lua/looper.h"

const char* LogTypeName(LogType type) {
  switch (type) {
    case LogType::Error: return "Error";
    case LogType::Assert: return "Assert";
    case LogType::Warning: return "Warning";
    case LogType::Log: return "Log";
    case LogType::Exception: return "Exception";
  }
  return "Log";
}

namespace {

std::string Now() {
  const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%H:%M:%S", &tm);
  return buf;
}

LogType KindOf(engine::LogLevel level) {
  switch (level) {
    case engine::LogLevel::Info: return LogType::Log;
    case engine::LogLevel::Warning: return LogType::Warning;
    case engine::LogLevel::Error: return LogType::Error;
  }
  return LogType::Log;
}

}  // namespace

// Falls back to the native frames when there is no player, no looper with a Lua state, or no Lua
// call in progress, which is when lua_getstack returns 0 for level 0.
std::string CaptureStackTrace(bool onMainThread) {
  if (onMainThread) {
    engine::Player* p = engine::Player::Current();
    lua::Looper* looper = p ? p->world().FindObjectOfType<lua::Looper>() : nullptr;
    lua_State* L = looper && looper->life() ? looper->life()->L : nullptr;
    lua_Debug ar;
    if (L && lua_getstack(L, 0, &ar)) {
      luaL_traceback(L, L, nullptr, 0);
      // The text is copied before the pop, because Lua may collect the string once it is off the
      // stack.
      std::string trace = lua_tostring(L, -1);
      lua_pop(L, 1);
      return trace;
    }
  }
  void* frames[32];
  const int n = backtrace(frames, 32);
  std::string trace = "native stack:";
  if (char** names = backtrace_symbols(frames, n)) {
    for (int i = 2; i < n; ++i) trace += std::string("\n\t") + names[i];  // past the log call itself
    // backtrace_symbols allocates one block for all the names, so a single free releases them.
    std::free(names);
  }
  return trace;
}

void LogView::ApplicationOnLogMessageReceived(const std::string& message, const std::string& stackTrace, LogType kind) {
  std::string text = message;
  if (kind != LogType::Log) text += "\nStackTrace:" + stackTrace;
  // The time is that of adding the line to Chat, which can be later than the log call.
  Chat.Add({LogTypeName(kind), std::move(text), Now(),
            kind == LogType::Log ? diagnostics::ChatLineType::Plain : diagnostics::ChatLineType::Other});
  Chat.ScrollTo(Chat.lines().size() - 1);
}

void LogView::Awake() { node()->DontDestroyOnLoad(); }

void LogView::OnEnable() {
  feed_->mainThread = std::this_thread::get_id();
  feed_->bound = Chat.maxLines;
  std::weak_ptr<Feed> feed = feed_;
  listener_ = engine::platform_log::AddListener([feed](engine::LogLevel level, std::string_view text) {
    auto f = feed.lock();
    if (!f) return;
    const bool main = std::this_thread::get_id() == f->mainThread;
    // The trace has to be taken inside the log call, as that stack is gone by the time Drain runs.
    // It is built before locking, so other threads do not wait for it.
    Pending p{KindOf(level), std::string(text), level == engine::LogLevel::Info ? std::string() : CaptureStackTrace(main)};
    std::lock_guard<std::mutex> guard(f->lock);
    // Between two frames a flood keeps only what the list would keep.
    if (f->queue.size() >= f->bound && !f->queue.empty()) f->queue.erase(f->queue.begin());
    f->queue.push_back(std::move(p));
  });
}

void LogView::OnDisable() {
  // The listener goes first, then Drain picks up what is still queued; -1 means none is
  // registered.
  if (listener_ >= 0) engine::platform_log::RemoveListener(listener_);
  listener_ = -1;
  Drain();
}

void LogView::Update() { Drain(); }

void LogView::Drain() {
  std::vector<Pending> lines;
  {
    std::lock_guard<std::mutex> guard(feed_->lock);
    // Swapping keeps the lock short and releases it before Chat is filled: a message logged while
    // filling would otherwise lock the same non-recursive mutex twice.
    lines.swap(feed_->queue);
  }
  for (const Pending& p : lines) ApplicationOnLogMessageReceived(p.text, p.stackTrace, p.kind);
}
