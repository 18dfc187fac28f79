/*
 * Finds Lua source text by name and feeds it to `require`. Install puts Searcher into
 * package.loaders; for each module Searcher turns the name into a file name, and LoadChunk
 * compiles the text that ReadFile returns. ReadFile looks either in the registered bundles or in
 * the search folders, depending on one flag, never in both. When nothing is found, the places
 * tried travel back as text and end up in the error message of `require`.
 */
#include "lua/file_loader.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace lua {
namespace {

bool EndsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

std::string WithLuaExtension(std::string_view name) {
  std::string s(name);
  if (!EndsWith(s, ".lua")) s += ".lua";
  return s;
}

// Loose files stay below their search folder: no absolute names, no "..".
bool IsSafeRelative(std::string_view name) {
  if (name.empty() || name.front() == '/') return false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t slash = name.find('/', start);
    std::string_view part = name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    // Only a whole part counts: "a/../b" is refused, while "a..b/c" passes.
    if (part == "..") return false;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return true;
}

int Searcher(lua_State* L) {
  auto* loader = static_cast<const FileLoader*>(lua_touserdata(L, lua_upvalueindex(1)));
  std::string module = luaL_checkstring(L, 1);
  std::string fileName = FileLoader::ModuleToFileName(module);
  int status = loader->LoadChunk(L, fileName);
  if (status == 0) return 1;
  if (status == LUA_ERRFILE) return 1;  // not found: the reasons, as require expects
  return lua_error(L);                  // found but broken: report the syntax error
}

}  // namespace

// "Game/UI/Login" gives the key "lua_game_ui" and the asset "Login.lua.bytes": the folder is put
// in lower case, but the last part keeps its case.
BundleLocation FileLoader::Locate(std::string_view fileName) {
  size_t slash = fileName.rfind('/');
  std::string key = "lua";
  std::string_view last = fileName;
  if (slash != std::string_view::npos) {
    std::string folder(fileName.substr(0, slash));
    std::transform(folder.begin(), folder.end(), folder.begin(), [](unsigned char c) {
      return c == '/' ? '_' : static_cast<char>(std::tolower(c));
    });
    key += "_" + folder;
    last = fileName.substr(slash + 1);
  }
  return {key, WithLuaExtension(last) + ".bytes"};
}

// Each dot becomes a slash, an extension's too: require "Main.lua" looks for "Main/lua.lua". Names
// with an extension suit LoadChunk, not `require`.
std::string FileLoader::ModuleToFileName(std::string_view module) {
  std::string s(module);
  std::replace(s.begin(), s.end(), '.', '/');
  return s;
}

void FileLoader::AddSearchPath(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  // With trailing slashes gone, "scripts/" and "scripts" are one folder, listed once at its first
  // position. The size test above keeps the root "/" from becoming empty.
  if (std::find(searchPaths_.begin(), searchPaths_.end(), folder) == searchPaths_.end())
    searchPaths_.push_back(std::move(folder));
}

void FileLoader::AddBundle(const std::string& key, std::shared_ptr<ScriptBundle> bundle) {
  bundles_[key] = std::move(bundle);
}

void FileLoader::Reset() {
  searchPaths_.clear();
  bundles_.clear();
}

void FileLoader::Dispose() {
  Reset();
  fromBundles_ = false;
}

std::optional<std::string> FileLoader::ReadFile(const std::string& fileName, std::string* error) const {
  std::string reasons;
  if (fromBundles_) {
    BundleLocation at = Locate(fileName);
    auto it = bundles_.find(at.key);
    // A key registered with a null bundle is treated like one that was never registered.
    if (it == bundles_.end() || !it->second) {
      reasons = "\n\tno bundle '" + at.key + "' is registered for '" + fileName + "'";
    } else if (std::optional<std::string> text = it->second->ReadText(at.asset)) {
      return text;
    } else {
      reasons = "\n\tbundle '" + at.key + "' has no asset '" + at.asset + "'";
    }
  } else if (!IsSafeRelative(fileName)) {
    reasons = "\n\trefused file name '" + fileName + "'";
  } else {
    std::string relative = WithLuaExtension(fileName);
    // Folders are tried in the order they were added, and the first one holding the file wins.
    for (const std::string& folder : searchPaths_) {
      std::string path = folder + "/" + relative;
      std::ifstream in(path, std::ios::binary);
      if (in) {
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
      }
      reasons += "\n\tno file '" + path + "'";
    }
    // The loop adds no reason when there are no folders, so this case needs its own.
    if (searchPaths_.empty()) reasons = "\n\tno search folder for '" + fileName + "'";
  }
  if (error) *error = reasons;
  return std::nullopt;
}

int FileLoader::LoadChunk(lua_State* L, const std::string& fileName) const {
  std::string error;
  std::optional<std::string> text = ReadFile(fileName, &error);
  if (!text) {
    lua_pushlstring(L, error.data(), error.size());
    // luaL_loadbuffer reads from memory and does not return this status, so Searcher can tell a
    // missing file from a broken one.
    return LUA_ERRFILE;
  }
  // The leading "@" makes Lua show the chunk as a file name in messages and tracebacks.
  std::string chunkName = "@" + WithLuaExtension(fileName);
  return luaL_loadbuffer(L, text->data(), text->size(), chunkName.c_str());
}

void FileLoader::Install(lua_State* L) {
  // Scripts come only from this loader: preloads first, then ours. The
  // standard searchers would read any file or shared library on the path.
  lua_getglobal(L, "package");
  lua_getfield(L, -1, "loaders");
  // Clears from the end down to slot 2; slot 1, the preload searcher, stays.
  for (int i = static_cast<int>(lua_objlen(L, -1)); i >= 2; --i) {
    lua_pushnil(L);
    lua_rawseti(L, -2, i);
  }
  lua_pushlightuserdata(L, this);
  lua_pushcclosure(L, &Searcher, 1);
  lua_rawseti(L, -2, 2);
  lua_pop(L, 2);
}

}  // namespace lua
