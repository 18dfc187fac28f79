#include "engine/log.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>

namespace engine {

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "info";
}

bool ParseLogLevel(std::string_view text, LogLevel* out) {
  for (LogLevel l : {LogLevel::Info, LogLevel::Warning, LogLevel::Error}) {
    if (text == LogLevelName(l)) {
      *out = l;
      return true;
    }
  }
  return false;
}

namespace platform_log {
namespace {

// The log is process-wide like the platform's own; this guards all of it.
struct State {
  std::mutex lock;
  // Held while listeners run, so that removing a listener waits for calls of
  // it on other threads to end (its owner is usually destroyed right after).
  // Recursive: a listener may log, or remove itself.
  std::recursive_mutex dispatch;
  LogLevel minLevel[2] = {LogLevel::Info, LogLevel::Info};  // by LogSource
  FILE* file = nullptr;
  std::string path;
  uint64_t fileBytes = 0;
  uint64_t maxFileBytes = kDefaultMaxFileBytes;
  int keptFiles = kDefaultKeptFiles;
  int nextId = 1;
  std::map<int, Listener> listeners;
};

State& state() {
  static State s;
  return s;
}

std::string Stamp() {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t t = system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000));
  return buf;
}

// On a terminal, "<color=#rrggbbaa>text</color>" shows as coloured text;
// everywhere else the markup stays as written.
std::string ForTerminal(std::string_view line) {
  constexpr std::string_view open = "<color=#", close = "</color>";
  size_t start = line.find(open);
  if (start == std::string_view::npos || line.size() < start + open.size() + 9) return std::string(line);
  std::string_view hex = line.substr(start + open.size(), 8);
  size_t end = line.rfind(close);
  if (line[start + open.size() + 8] != '>' || end == std::string_view::npos || end < start) return std::string(line);
  unsigned r = 0, g = 0, b = 0;
  if (std::sscanf(std::string(hex.substr(0, 6)).c_str(), "%2x%2x%2x", &r, &g, &b) != 3) return std::string(line);
  char esc[32];
  std::snprintf(esc, sizeof esc, "\x1b[38;2;%u;%u;%um", r, g, b);
  std::string out(line.substr(0, start));
  out += esc;
  out += line.substr(start + open.size() + 9, end - (start + open.size() + 9));
  out += "\x1b[0m";
  out += line.substr(end + close.size());
  return out;
}

// Caller holds the state lock. The full file becomes "<path>.1"; a failed
// rename leaves the file in place and truncates it rather than let it grow.
void Rotate(State& s) {
  std::fclose(s.file);
  for (int i = s.keptFiles - 1; i >= 1; --i)
    std::rename((s.path + "." + std::to_string(i)).c_str(), (s.path + "." + std::to_string(i + 1)).c_str());
  if (s.keptFiles > 0) std::rename(s.path.c_str(), (s.path + ".1").c_str());
  s.file = std::fopen(s.path.c_str(), "w");
  s.fileBytes = 0;
}

}  // namespace

void Write(LogLevel level, std::string_view text) { Write(level, text, LogSource::Runtime); }

void Write(LogLevel level, std::string_view text, LogSource source) {
  State& s = state();
  std::map<int, Listener> listeners;
  std::unique_lock<std::recursive_mutex> dispatching(s.dispatch, std::defer_lock);
  {
    std::lock_guard<std::mutex> guard(s.lock);
    if (level >= s.minLevel[static_cast<int>(source)]) {
      std::string line = Stamp() + " [" + LogLevelName(level) + "] " + std::string(text) + "\n";
      static const bool colourTerminal = StderrIsTerminal();
      std::string shown = colourTerminal ? ForTerminal(line) : line;
      std::fwrite(shown.data(), 1, shown.size(), stderr);
      if (s.file && s.fileBytes + line.size() > s.maxFileBytes && s.fileBytes > 0) Rotate(s);
      if (s.file) {
        std::fwrite(line.data(), 1, line.size(), s.file);
        std::fflush(s.file);
        s.fileBytes += line.size();
      }
    }
    if (s.listeners.empty()) return;
  }
  dispatching.lock();
  {
    std::lock_guard<std::mutex> guard(s.lock);
    listeners = s.listeners;
  }
  // Listeners run outside the lock so that they may log themselves.
  for (auto& [id, fn] : listeners) fn(level, text);
}

void SetMinLevel(LogLevel level) { SetMinLevel(level, LogSource::Runtime); }

void SetMinLevel(LogLevel level, LogSource source) {
  std::lock_guard<std::mutex> guard(state().lock);
  state().minLevel[static_cast<int>(source)] = level;
}

bool SetFile(const std::string& path) {
  State& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  if (s.file) std::fclose(s.file);
  s.file = nullptr;
  s.path = path;
  s.fileBytes = 0;
  if (path.empty()) return true;
  s.file = std::fopen(path.c_str(), "a");
  if (!s.file) return false;
  std::fseek(s.file, 0, SEEK_END);
  long at = std::ftell(s.file);
  s.fileBytes = at > 0 ? uint64_t(at) : 0;
  return true;
}

void SetFileLimit(uint64_t maxBytes, int keptFiles) {
  State& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  s.maxFileBytes = maxBytes;
  s.keptFiles = keptFiles < 0 ? 0 : keptFiles;
}

int AddListener(Listener listener) {
  State& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  int id = s.nextId++;
  s.listeners.emplace(id, std::move(listener));
  return id;
}

void RemoveListener(int id) {
  std::lock_guard<std::recursive_mutex> dispatching(state().dispatch);
  std::lock_guard<std::mutex> guard(state().lock);
  state().listeners.erase(id);
}

bool StderrIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

}  // namespace platform_log
}  // namespace engine
