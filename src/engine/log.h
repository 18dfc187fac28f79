#pragma once
// The platform log: every log line of the shell ends up here, on stderr and in
// the log file of the persistent folder.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Info = 0, Warning = 1, Error = 2 };

const char* LogLevelName(LogLevel level);
// Parses "info", "warning" or "error"; false for anything else.
bool ParseLogLevel(std::string_view text, LogLevel* out);

// Who wrote a line: the runtime, or the game's scripts (LogUtils from Lua,
// print). Each has its own level, so that quieting the runtime keeps the
// game's own lines.
enum class LogSource { Runtime = 0, Script = 1 };

namespace platform_log {

void Write(LogLevel level, std::string_view text);
void Write(LogLevel level, std::string_view text, LogSource source);
// Lines of the runtime below this level are dropped (they still reach listeners).
void SetMinLevel(LogLevel level);
void SetMinLevel(LogLevel level, LogSource source);
// Opens (appends to) the log file; an empty path closes it.
bool SetFile(const std::string& path);
// The log file's bound: once it holds `maxBytes`, it is renamed to "<path>.1"
// (older ones shift to .2 ... .keep, the oldest is removed) and a new one begins.
constexpr uint64_t kDefaultMaxFileBytes = uint64_t(8) << 20;
constexpr int kDefaultKeptFiles = 3;
void SetFileLimit(uint64_t maxBytes, int keptFiles);
// Listeners see every line; tests use them to check what was logged.
using Listener = std::function<void(LogLevel, std::string_view)>;
int AddListener(Listener listener);
void RemoveListener(int id);
// True when stderr is a terminal, where colour markup may be rendered.
bool StderrIsTerminal();

}  // namespace platform_log
}  // namespace engine
