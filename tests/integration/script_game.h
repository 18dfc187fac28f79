#pragma once
// A small game written the way a script author writes one: a content source
// folder with LuaBytes/Main.lua and modules, packed by the real bcpack, run
// by the real player.
#include <chrono>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "child_process.h"

namespace testing_support {

inline std::string Player() { return ProgramPath("apps/bramblecrest/bramblecrest"); }
inline std::string Bcpack() { return ProgramPath("apps/bcpack/bcpack"); }
inline std::string Bcserver() { return ProgramPath("apps/bcserver/bcserver"); }

// Writes `files` (path relative to the source folder, text) below dir/game.
class ScriptGame {
 public:
  ScriptGame(const TempDir& dir, std::initializer_list<std::pair<std::string, std::string>> files)
      : dir_(dir), source_(dir / "game") {
    for (const auto& [name, text] : files) Write(name, text);
  }
  void Write(const std::string& name, const std::string& text) const { WriteFile(source_ + "/" + name, text); }
  const std::string& source() const { return source_; }
  std::string out() const { return dir_ / "packed"; }
  // bcpack --source game --out packed [extra]; its output when it fails, else "".
  std::string Pack(const std::vector<std::string>& extra = {}) const {
    std::vector<std::string> args{"--source", source_, "--out", out()};
    args.insert(args.end(), extra.begin(), extra.end());
    ChildProcess pack(Bcpack(), args, dir_ / "bcpack.txt");
    return pack.Wait() == 0 ? std::string() : pack.Output() + "(bcpack failed)";
  }
  // The player's arguments for the packed content, headless, with its own persistent folder.
  std::vector<std::string> PlayerArgs(std::initializer_list<std::string> extra) const {
    std::vector<std::string> args{"--headless", "--data", dir_.path(), "--streaming", out() + "/packaged",
                                  "--persistent", dir_ / "persistent"};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  }

 private:
  const TempDir& dir_;
  std::string source_;
};

// Position of the first `text` at or after `from` in `out` (npos when absent).
inline size_t Find(const std::string& out, const std::string& text, size_t from = 0) { return out.find(text, from); }

}  // namespace testing_support
