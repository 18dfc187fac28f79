/*
 * Checks a content source before it is packed and settles the number of the new build. The Lua and
 * bundle name checks stop at the first problem and explain it in error, while the entry script
 * check only returns warnings. The version takes two steps: ReadPreviousBuild loads the list found
 * in the output folder, and ChooseVersion compares it with the new content.
 */
#include "source_checks.h"

#include <lua.hpp>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "assets/bundle_names.h"
#include "assets/versions.h"

namespace bcpack {

namespace fs = std::filesystem;

bool CheckLuaSyntax(const fs::path& source, const std::vector<fs::path>& luaFiles, std::string* error) {
  // One state serves all files, since loading a chunk compiles it without running it. The deleter
  // closes the state on every return.
  std::unique_ptr<lua_State, decltype(&lua_close)> L(luaL_newstate(), &lua_close);
  for (const fs::path& file : luaFiles) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string code = text.str();
    // The leading @ tells Lua that the chunk name is a file name, so its messages start with path
    // and line instead of quoting the code.
    const std::string chunk = "@" + fs::relative(file, source).generic_string();
    if (luaL_loadbuffer(L.get(), code.data(), code.size(), chunk.c_str()) != 0) {
      const char* msg = lua_tostring(L.get(), -1);
      *error = std::string(msg ? msg : "does not compile") + " (a Lua syntax error; nothing was built)";
      return false;
    }
    // A successful load leaves the compiled function on the stack; dropping it keeps the stack
    // from growing with each file.
    lua_pop(L.get(), 1);
  }
  return true;
}

bool CheckBundleNames(const std::vector<std::string>& folders, std::string* error) {
  std::map<std::string, std::string> byName;
  for (const std::string& rel : folders) {
    std::string name = vesk::PathToBundleName(rel.empty() ? "Assets" : "Assets/" + rel);
    // emplace leaves an existing entry alone, so on a clash it->second still holds the earlier
    // folder for the message.
    auto [it, fresh] = byName.emplace(name, rel);
    if (fresh) continue;
    *error = "folders " + it->second + " and " + rel + " differ only in letter case; both would become the bundle " +
             name + " and one would replace the other. Rename one of them";
    return false;
  }
  return true;
}

std::vector<std::string> EntryWarnings(const fs::path& source) {
  std::error_code ec;
  // With the entry script in place nothing else is looked at, so a second Main.lua elsewhere goes
  // unreported.
  if (fs::is_regular_file(source / "LuaBytes" / "Main.lua", ec)) return {};
  std::vector<std::string> warnings;
  if (!fs::is_directory(source / "LuaBytes", ec))
    warnings.push_back("warning: " + source.string() + " has no LuaBytes/ folder: the content carries no scripts");
  else
    warnings.push_back("warning: no LuaBytes/Main.lua: the player runs Main.lua from LuaBytes/ and will not find it");
  // The error code overloads end the walk on a failure instead of throwing, and the warnings
  // gathered so far are still returned.
  for (auto it = fs::recursive_directory_iterator(source, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (it->path().filename() == "Main.lua")
      warnings.push_back("warning: " + fs::relative(it->path(), source).generic_string() +
                         " is outside LuaBytes/ and is packed as a plain asset, not as the entry script");
  return warnings;
}

std::optional<PreviousBuild> ReadPreviousBuild(const fs::path& packagedVer) {
  std::error_code ec;
  if (!fs::exists(packagedVer, ec)) return std::nullopt;
  PreviousBuild previous;
  std::vector<vesk::VFile> files;
  std::string error;
  // A list that cannot be read counts as no previous build, so ChooseVersion then takes the
  // requested number or 1.
  if (!vesk::Versions::ReadVersions(packagedVer.string(), &previous.version, &files, &error)) return std::nullopt;
  for (vesk::VFile& f : files)
    if (f.name != vesk::Versions::Dataname) previous.files.push_back(std::move(f));
  return previous;
}

namespace {
bool SameContent(const std::vector<vesk::VFile>& a, const std::vector<vesk::VFile>& b) {
  // The line breaks keep the fields apart: without them, name "a1" with length 2 and name "a" with
  // length 12 would both begin "a12".
  auto key = [](const vesk::VFile& f) { return f.name + "\n" + std::to_string(f.len) + "\n" + f.hash; };
  std::vector<std::string> ka, kb;
  for (const auto& f : a) ka.push_back(key(f));
  for (const auto& f : b) kb.push_back(key(f));
  // Sorting makes the order of the two lists irrelevant, while a repeated file still counts.
  std::sort(ka.begin(), ka.end());
  std::sort(kb.begin(), kb.end());
  return ka == kb;
}
}  // namespace

bool ChooseVersion(const std::optional<PreviousBuild>& previous, const std::vector<vesk::VFile>& content,
                   std::optional<int32_t> requested, int32_t* version, std::string* note, std::string* error) {
  if (!previous) {
    *version = requested.value_or(1);
    return true;
  }
  const bool changed = !SameContent(previous->files, content);
  // After version 7, changed content becomes version 8 and equal content stays 7.
  if (!requested) {
    *version = changed ? previous->version + 1 : previous->version;
    if (changed)
      *note = "the content changed since version " + std::to_string(previous->version) + " in this output folder: "
              "this build is version " + std::to_string(*version);
    return true;
  }
  *version = *requested;
  // Only changed content needs a higher number: after version 7, a request for 7 fails if the
  // content changed and passes if it did not. *version is already set at this point, so callers
  // must go by the result.
  if (changed && *requested <= previous->version) {
    *error = "the content changed since the build of version " + std::to_string(previous->version) +
             " in this output folder, but --version " + std::to_string(*requested) +
             " is not higher: a device holding version " + std::to_string(previous->version) +
             " would keep running the old content. Give --version " + std::to_string(previous->version + 1) +
             " or leave --version out (bcpack then raises it)";
    return false;
  }
  return true;
}

}  // namespace bcpack
