#pragma once
// The terminal Lua console (--repl): reads lines from standard input while
// the frame loop runs, and evaluates each against the scripts' state, with
// the whole script surface. On a terminal it uses libedit for line editing
// and a history kept in the persistent folder; from a pipe it reads plain
// lines. Ctrl-D on a terminal quits the player; the end of piped input only
// stops reading (frames go on until the game quits or --frames pass).
#include <functional>
#include <string>

#include "engine/component.h"

namespace lua {
class State;
}

class LuaConsole final : public engine::Behaviour {
 public:
  // Lines longer than this are refused (the setting "consoleMaxLine").
  static constexpr size_t kDefaultMaxLine = 64 * 1024;
  // Lines kept in the history file (the setting "consoleHistoryLines").
  static constexpr int kDefaultHistoryLines = 1000;

  const char* TypeName() const override { return "LuaConsole"; }
  // `target` gives the state to evaluate in (null while the game's scripts
  // have not started); the history lives in `historyFile`.
  void Bind(std::function<lua::State*()> target, std::string historyFile);
  void Update() override;
  void OnDestroy() override;
  // Evaluates one line: an expression's values are printed, a statement runs.
  void Eval(const std::string& line);
  // Ctrl-D on the terminal: stops reading and quits the player.
  void QuitFromTerminal();

 private:
  void ReadPipe();
  void EndOfInput();

  std::function<lua::State*()> target_;
  std::string historyFile_;
  bool terminal_ = false;
  bool ended_ = false;
  size_t maxLine_ = kDefaultMaxLine;
  std::string pending_;  // a pipe's bytes after the last full line
};
