#pragma once
// The player's options for the script author's loop: running a content
// source folder with live scripts, skipping the content update, the console.
#include <string>

#include "engine/log.h"

struct DevOptions {
  std::string source;     // --source DIR: a content source folder; scripts live from DIR/LuaBytes
  bool noUpdate = false;  // --no-update: run the packaged content, the content server is not asked
  bool repl = false;      // --repl: a Lua console on the terminal, frames running
  bool hudStage = false;  // --hud-stage: the HUD test stage instead of the game (docs/hud-stage.md)
  engine::LogLevel gameLogLevel = engine::LogLevel::Info;  // --game-log-level: the scripts' own lines
};

// Parses the option at argv[i] when it is one of these: returns 1 (taken,
// i moved past its value), 0 (not one of these) or -1 (bad, `error` set).
int ParseDevOption(int argc, char** argv, int& i, DevOptions& out, std::string& error);
// Their lines of --help.
const char* DevUsageText();
