/*
 * Feeds typed or piped lines to the Lua state that target_ supplies, without stopping the frame
 * loop. Bind picks terminal or pipe mode once, and Update then polls standard input each frame.
 * Terminal bytes go through libedit, which hands a finished line to OnTerminalLine and so to Eval
 * through g_console; pipe bytes gather in pending_ until a newline completes a line. Once ended_
 * is set, nothing more is read.
 */
#include "console.h"

#include <editline/readline.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <unistd.h>

#include <cstdio>

#include "app/app_behaviour.h"
#include "app/app_settings.h"
#include "lua/state.h"
#include "util/log_utils.h"

namespace {

// libedit calls back a plain function: the one console of the process.
LuaConsole* g_console = nullptr;

bool StdinReadable() {
  fd_set set;
  FD_ZERO(&set);
  FD_SET(STDIN_FILENO, &set);
  timeval none{0, 0};
  // The zero timeout makes select a poll, so a frame never waits for input.
  return ::select(STDIN_FILENO + 1, &set, nullptr, nullptr, &none) > 0;
}

// Readable with no bytes waiting: the terminal reported the end of input
// (Ctrl-D on an empty line, which libedit's callback mode leaves to us).
bool AtEndOfInput() {
  int waiting = 0;
  return ::ioctl(STDIN_FILENO, FIONREAD, &waiting) == 0 && waiting == 0;
}

void OnTerminalLine(char* line) {
  if (!g_console) return;
  if (!line) {
    std::fputs("\n", stdout);
    rl_callback_handler_remove();
    g_console->QuitFromTerminal();
    return;
  }
  // The line libedit hands over is heap memory owned by the callback, so it is copied and freed
  // before anything is evaluated.
  std::string text(line);
  std::free(line);
  if (!text.empty()) add_history(text.c_str());
  g_console->Eval(text);
}

}  // namespace

void LuaConsole::Bind(std::function<lua::State*()> target, std::string historyFile) {
  target_ = std::move(target);
  historyFile_ = std::move(historyFile);
  maxLine_ = static_cast<size_t>(AppSettings::GetInt("consoleMaxLine", static_cast<int>(kDefaultMaxLine)));
  terminal_ = ::isatty(STDIN_FILENO) == 1;
  g_console = this;
  if (terminal_) {
    using_history();
    stifle_history(AppSettings::GetInt("consoleHistoryLines", kDefaultHistoryLines));
    read_history(historyFile_.c_str());
    rl_callback_handler_install("lua> ", &OnTerminalLine);
  }
  LogUtils::Log("console: Lua lines from {0}; end of input quits", terminal_ ? "the terminal" : "standard input");
}

void LuaConsole::Update() {
  // Lines wait in the input until the game's scripts have started.
  if (ended_ || !target_ || !target_()) return;
  // Drains whatever is waiting in this frame; ended_ is tested again because a line or the end of
  // input can stop the console midway.
  while (!ended_ && StdinReadable()) {
    if (terminal_) {
      if (AtEndOfInput()) OnTerminalLine(nullptr);
      else rl_callback_read_char();
    } else {
      ReadPipe();
    }
  }
}

void LuaConsole::ReadPipe() {
  char buf[4096];
  ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
  if (n <= 0) {
    // The last line of a pipe may lack its newline, so the remainder is run before input is
    // closed.
    if (!pending_.empty()) Eval(pending_);
    pending_.clear();
    EndOfInput();
    return;
  }
  pending_.append(buf, static_cast<size_t>(n));
  // One read can hold several lines or part of one: "a=1\nb" runs a=1 and keeps "b" for the next
  // read. The line leaves pending_ before it runs.
  for (size_t nl; (nl = pending_.find('\n')) != std::string::npos;) {
    std::string line = pending_.substr(0, nl);
    pending_.erase(0, nl + 1);
    Eval(line);
  }
  if (pending_.size() > maxLine_) {
    std::printf("console: a line longer than %zu bytes was dropped\n", maxLine_);
    pending_.clear();
  }
}

void LuaConsole::QuitFromTerminal() {
  ended_ = true;
  AppBehaviour::QuitApp();
}

void LuaConsole::EndOfInput() {
  // Piped lines may have started routines: frames go on until the scripts
  // quit (or --frames pass).
  ended_ = true;
  LogUtils::Log("console: end of standard input; frames go on until the game quits");
}

void LuaConsole::Eval(const std::string& line) {
  lua::State* state = target_ ? target_() : nullptr;
  if (!state) {
    std::printf("console: the game's scripts have not started yet\n");
    std::fflush(stdout);
    return;
  }
  lua_State* L = state->L();
  const int top = lua_gettop(L);
  // An expression shows its values; anything else runs as a statement.
  const std::string expression = "return " + line;
  // Compiling "return " + line tells the two apart: "1+1" compiles and yields 2, while "x=1"
  // fails, its error is popped and the plain line is compiled instead.
  if (luaL_loadbuffer(L, expression.data(), expression.size(), "=console") != 0) {
    lua_pop(L, 1);
    if (luaL_loadbuffer(L, line.data(), line.size(), "=console") != 0) {
      std::printf("%s\n", lua_tostring(L, -1));
      lua_settop(L, top);
      std::fflush(stdout);
      return;
    }
  }
  lua::Result r = state->Call(0, LUA_MULTRET);
  if (r) {
    std::string shown;
    lua_getglobal(L, "tostring");
    const int tostringAt = lua_gettop(L);
    // The results lie between top and tostring: with top 0, "1, nil" puts values at 1 and 2 and
    // tostring at 3, and prints them tab-separated.
    for (int i = top + 1; i < tostringAt; ++i) {
      lua_pushvalue(L, tostringAt);
      lua_pushvalue(L, i);
      lua_call(L, 1, 1);
      shown += (i > top + 1 ? "\t" : "") + std::string(lua_tostring(L, -1) ? lua_tostring(L, -1) : "?");
      lua_pop(L, 1);
    }
    if (tostringAt > top + 1) std::printf("%s\n", shown.c_str());
  }
  // Restores the stack height found on entry, dropping the results and tostring, so lines don't
  // pile up values in the shared state.
  lua_settop(L, top);
  std::fflush(stdout);
}

void LuaConsole::OnDestroy() {
  if (g_console != this) return;
  if (terminal_) {
    rl_callback_handler_remove();
    write_history(historyFile_.c_str());
  }
  g_console = nullptr;
}
