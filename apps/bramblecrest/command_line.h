#pragma once
#include <string>
#include <utility>
#include <vector>

#include "dev_options.h"
#include "engine/log.h"
#include "engine/player.h"

struct CommandLine {
  engine::PlayerOptions player;
  engine::LogLevel logLevel = engine::LogLevel::Info;
  std::vector<std::pair<std::string, std::string>> settings;  // --set key=value
  bool help = false;
  std::string gameServer;  // --server HOST:PORT, for the scripts
  std::string execFile;  // --exec: run this Lua file instead of booting
  std::string screenshot;  // --screenshot: write the last frame of the run to this PNG
  int debugPort = -1;  // --debug-port: serve the script debugger there (-1: off)
  std::string scriptDocs;  // --write-script-docs: write the script surface and exit
  DevOptions dev;
  bool debugPanel = false;  // --debug-panel: open the in-game debug panel at start
};

// Parses the arguments; on a bad argument returns false with `error` set.
bool ParseCommandLine(int argc, char** argv, CommandLine& out, std::string& error);
const char* UsageText();
