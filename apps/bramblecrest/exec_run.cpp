/*
 * Turns the --exec argument into something runnable, then runs it: a file, standard input or an
 * empty chunk.
 */
#include "exec_run.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

#include "app/lua_mgr.h"

namespace fs = std::filesystem;

std::string ResolveExecTarget(const std::string& given, std::string* error) {
  if (given == "-") return given;
  std::error_code ec;
  if (fs::is_directory(given, ec)) {
    fs::path main = fs::path(given) / "LuaBytes" / "Main.lua";
    if (fs::is_regular_file(main, ec)) return main.string();
    *error = "cannot read " + given + ": a folder without LuaBytes/Main.lua";
    return {};
  }
  // Opening the file now reports an unreadable path before any script host is made.
  if (!std::ifstream(given)) {
    *error = "cannot read " + given;
    return {};
  }
  return given;
}

bool RunExecTarget(LuaMgr& script, const std::string& target) {
  if (target.empty()) return script.RunSource("", "=console", fs::current_path().string());
  if (target == "-") {
    // Reads to the end of input before running, so the code runs as one chunk.
    std::string code((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    return script.RunSource(code, "=stdin", fs::current_path().string());
  }
  return script.RunFile(target);
}
