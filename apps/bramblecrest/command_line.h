#pragma once
#include <string>
#include <utility>
#include <vector>

#include "engine/log.h"
#include "engine/player.h"

struct CommandLine {
  engine::PlayerOptions player;
  engine::LogLevel logLevel = engine::LogLevel::Info;
  std::vector<std::pair<std::string, std::string>> settings;  // --set key=value
  bool help = false;
  std::string gameServer;  // --server HOST:PORT, for the scripts
  std::string execFile;  // --exec: run this Lua file instead of booting
  int debugPort = -1;  // --debug-port: serve the script debugger there (-1: off)
  std::string scriptDocs;  // --write-script-docs: write the script surface and exit
};

// Parses the arguments; on a bad argument returns false with `error` set.
bool ParseCommandLine(int argc, char** argv, CommandLine& out, std::string& error);
const char* UsageText();
