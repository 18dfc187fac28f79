#pragma once
// The file loader: where `require` and State::DoFile find Lua sources.
//
// In bundle mode a name is read from the registered bundles: "d1/d2/name"
// (require "d1.d2.name") from the bundle registered as "lua_d1_d2" (folder in
// lower case, "/" turned into "_"), a name without folder from the bundle
// "lua"; the asset is the last part with ".lua" appended unless present, then
// ".bytes". Otherwise names are read as loose files below the search folders.
#include <lua.hpp>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lua {

// A loaded bundle of text assets (the asset system implements it).
class ScriptBundle {
 public:
  virtual ~ScriptBundle() = default;
  virtual std::optional<std::string> ReadText(const std::string& assetName) = 0;
};

struct BundleLocation {
  std::string key;    // "lua_game_ui"
  std::string asset;  // "login.lua.bytes"
  bool operator==(const BundleLocation&) const = default;
};

class FileLoader {
 public:
  // Where a file name ("game/ui/login", "Main.lua") is looked up in bundles.
  static BundleLocation Locate(std::string_view fileName);
  // "game.ui.login" → "game/ui/login".
  static std::string ModuleToFileName(std::string_view module);

  void SetReadFromBundles(bool fromBundles) { fromBundles_ = fromBundles; }
  bool readsFromBundles() const { return fromBundles_; }
  void AddSearchPath(std::string folder);
  // A second bundle under the same key replaces the first.
  void AddBundle(const std::string& key, std::shared_ptr<ScriptBundle> bundle);
  bool HasBundle(const std::string& key) const { return bundles_.count(key) != 0; }
  // Forgets search folders and bundles.
  void Reset();
  // Reset, and back to loose files (the loader's state when made).
  void Dispose();

  // The bytes of a file; nullopt with the reasons in *error when not found.
  std::optional<std::string> ReadFile(const std::string& fileName, std::string* error) const;
  // Loads a file as a chunk: lua_load status; the chunk or a message is pushed.
  int LoadChunk(lua_State* L, const std::string& fileName) const;
  // Adds this loader's searcher to package.loaders (after the preload one).
  // The loader must outlive the state.
  void Install(lua_State* L);

 private:
  bool fromBundles_ = false;
  std::vector<std::string> searchPaths_;
  std::map<std::string, std::shared_ptr<ScriptBundle>> bundles_;
};

}  // namespace lua
