#pragma once
// Mistakes in a content source that the build catches before a player meets
// them: Lua that does not compile, folders that would become one bundle, an
// entry script the player will not find; and a changed build that kept the
// version of the last one (devices would keep running the old scripts).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "assets/vfile.h"

namespace bcpack {

// Compiles every Lua file; false with "LuaBytes/game/x.lua:3: message" for the first that fails.
bool CheckLuaSyntax(const std::filesystem::path& source, const std::vector<std::filesystem::path>& luaFiles,
                    std::string* error);
// Folders (relative, "/" separated) whose bundle names coincide; false naming both.
bool CheckBundleNames(const std::vector<std::string>& folders, std::string* error);
// Warnings about where the entry script is (none when LuaBytes/Main.lua exists).
std::vector<std::string> EntryWarnings(const std::filesystem::path& source);

// The version of this build given the previous build's list in the output
// folder (nullopt: none). `requested` is --version when given. False with a
// message when a changed content would keep (or lower) the old version.
struct PreviousBuild {
  int32_t version = 0;
  std::vector<vesk::VFile> files;  // without "res"
};
std::optional<PreviousBuild> ReadPreviousBuild(const std::filesystem::path& packagedVer);
bool ChooseVersion(const std::optional<PreviousBuild>& previous, const std::vector<vesk::VFile>& content,
                   std::optional<int32_t> requested, int32_t* version, std::string* note, std::string* error);

}  // namespace bcpack
