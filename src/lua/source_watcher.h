#pragma once
// Live scripts for development: watches the loose Lua sources of a content
// folder and reloads a changed file into the running state, with no restart.
//
// What a reload does (docs/script-authors.md, "Live reload"):
// - The changed file is compiled first; a syntax error is refused with its
//   file:line and the code already running stays as it was.
// - Main.lua is run again: the globals it defines (Update, handlers...) are
//   replaced; Main itself is not called again.
// - A module that was required is run again; when it returns a table, the
//   functions of the new table replace those of the table the game already
//   holds, and its other fields keep their current values (state survives);
//   fields the new version adds are added. package.loaded keeps the old table,
//   so every module that required it sees the new functions, and the new
//   functions' own reference to their module table ("local M = {}") is
//   pointed at the old table, so they work on the data the game has.
// - A file no one has required yet is left alone: require reads it fresh.
// Other locals of the old chunk are not carried over: the new functions see
// the new chunk's locals; closures made by the old code keep the old ones.
// A runtime error while a file runs again leaves what ran before the error.
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/component.h"
#include "lua/result.h"
#include "lua/state.h"

namespace lua {

// Runs `text` (the source of `relativeName`, e.g. "game/ui/login.lua") as a
// reload of that file in `L`, following the rules above. Errors (syntax or
// runtime) come back with the file and line; *compiled tells them apart (a
// runtime error may have changed what ran before it).
Result ReloadSource(lua_State* L, const std::string& relativeName, const std::string& text, bool* compiled = nullptr);

class SourceWatcher {
 public:
  // Files past this count are not watched (the setting "hotReloadMaxFiles").
  static constexpr size_t kDefaultMaxFiles = 5000;

  SourceWatcher(std::string folder, size_t maxFiles = kDefaultMaxFiles);
  // Records the files as they are now; the next Poll reports changes from here.
  void Snapshot();
  // The files (relative, "/" separated) whose size, time or bytes changed,
  // added ones included, since the last Snapshot or Poll.
  std::vector<std::string> Poll();
  const std::string& folder() const { return folder_; }

 private:
  struct Seen {
    std::filesystem::file_time_type time;
    uintmax_t size = 0;
    std::string bytes;
  };
  std::map<std::string, Seen> Scan() const;

  std::string folder_;
  size_t maxFiles_;
  std::map<std::string, Seen> files_;
};

// The behaviour that polls a watcher a few times a second (real time) and
// reloads what changed into a state.
class LiveReload : public engine::Behaviour {
 public:
  static constexpr double kPollSeconds = 0.2;

  const char* TypeName() const override { return "LuaLiveReload"; }
  void Bind(State& state, std::string folder, size_t maxFiles = SourceWatcher::kDefaultMaxFiles);
  // Called after a file was reloaded without error.
  std::function<void(const std::string& relativeName)> onReloaded;

  void Update() override;
  // Checks at once and reloads what changed (tests drive it directly).
  void PollNow();

 private:
  std::shared_ptr<Life> life_;
  std::unique_ptr<SourceWatcher> watcher_;
  std::chrono::steady_clock::time_point next_{};
};

}  // namespace lua
