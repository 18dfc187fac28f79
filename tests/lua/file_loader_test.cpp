// The bundle lookup rule, bundle registration, loose files and require.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "lua/file_loader.h"
#include "lua_fixture.h"

namespace luatest {
namespace {

// Drives the script loader through its two sources, registered bundles and loose files below a
// search folder. Bundles here are maps in memory from asset name to text, so a test states exactly
// what can be found. The loader is then handed by pointer to a Lua state, whose DoFile and require
// ask it for code, and failures come back as text that the tests search. The fixture turns bundle
// mode on, and the loose file test turns it off again.
class MapBundle : public lua::ScriptBundle {
 public:
  explicit MapBundle(std::map<std::string, std::string> assets) : assets_(std::move(assets)) {}
  std::optional<std::string> ReadText(const std::string& name) override {
    auto it = assets_.find(name);
    // A missing name gives nullopt and not an empty text, which keeps an absent asset apart from
    // an empty script.
    if (it == assets_.end()) return std::nullopt;
    return it->second;
  }

 private:
  std::map<std::string, std::string> assets_;
};

std::shared_ptr<lua::ScriptBundle> Bundle(std::map<std::string, std::string> assets) {
  return std::make_shared<MapBundle>(std::move(assets));
}

// The folder part is lower-cased and joined with underscores after lua, while the file name keeps
// its case: Game/UI/Login.lua gives lua_game_ui and Login.lua.bytes. A .lua ending is dropped
// before .lua.bytes is added, but .luac is not, hence proto.luac.lua.bytes.
TEST(FileLoaderRule, NamesMapToBundleKeyAndAsset) {
  struct Case {
    const char* name;
    const char* key;
    const char* asset;
  } cases[] = {
      {"Main.lua", "lua", "Main.lua.bytes"},
      {"Main", "lua", "Main.lua.bytes"},
      {"game/ui/login", "lua_game_ui", "login.lua.bytes"},
      {"Game/UI/Login.lua", "lua_game_ui", "Login.lua.bytes"},
      {"d1/d2/name", "lua_d1_d2", "name.lua.bytes"},
      {"net/proto.luac", "lua_net", "proto.luac.lua.bytes"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lua::FileLoader::Locate(c.name), (lua::BundleLocation{c.key, c.asset})) << c.name;
  }
  EXPECT_EQ(lua::FileLoader::ModuleToFileName("game.ui.login"), "game/ui/login");
}

class FileLoaderTest : public ::testing::Test {
 protected:
  FileLoaderTest() { loader_.SetReadFromBundles(true); }
  // The tests create their state as a local, so it is destroyed before the loader it points to.
  lua::FileLoader loader_;
  engine::Player player_{engine::PlayerOptions{}};
};

TEST_F(FileLoaderTest, RequireAndDoFileReadFromBundles) {
  loader_.AddBundle("lua", Bundle({{"Main.lua.bytes", "mainRan = true; local m = require('game.ui.login'); loginName = m.name"}}));
  // The dotted name game.ui.login first becomes game/ui/login, which the lookup rule turns into
  // this key and asset.
  loader_.AddBundle("lua_game_ui", Bundle({{"login.lua.bytes", "return { name = 'login' }"}}));
  lua::State state(&loader_);
  ASSERT_TRUE(state.DoFile("Main.lua").ok);
  ASSERT_TRUE(state.DoString("assert(mainRan and loginName == 'login')").ok);
}

TEST_F(FileLoaderTest, TheLaterOfTwoCollidingBundlesWins) {
  // Folders Game/UI and game/ui give the same key.
  loader_.AddBundle(lua::FileLoader::Locate("Game/UI/x").key, Bundle({{"x.lua.bytes", "return 1"}}));
  // Both calls compute the key lua_game_ui, so the second bundle takes the place of the first and
  // require returns 2.
  loader_.AddBundle(lua::FileLoader::Locate("game/ui/x").key, Bundle({{"x.lua.bytes", "return 2"}}));
  lua::State state(&loader_);
  ASSERT_TRUE(state.DoString("assert(require('game.ui.x') == 2)").ok);
}

TEST_F(FileLoaderTest, AModuleWithoutItsBundleIsNotFound) {
  // With just the root bundle registered, game.missing fails for want of a bundle, while b fails
  // inside a bundle that exists. The messages have to tell the two cases apart.
  loader_.AddBundle("lua", Bundle({{"a.lua.bytes", "return 1"}}));
  LogCapture log;
  lua::State state(&loader_);
  lua::Result r = state.DoString("require('game.missing')");
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("module 'game.missing' not found"), std::string::npos) << r.error;
  EXPECT_NE(r.error.find("no bundle 'lua_game' is registered"), std::string::npos) << r.error;
  r = state.DoString("require('b')");
  EXPECT_NE(r.error.find("bundle 'lua' has no asset 'b.lua.bytes'"), std::string::npos) << r.error;
  r = state.DoFile("Other.lua");
  EXPECT_NE(r.error.find("cannot open Other.lua"), std::string::npos) << r.error;
  // DoFile also logs its failure at error level, since the capture drops lines of other levels.
  EXPECT_NE(log.joined().find("cannot open Other.lua"), std::string::npos);
}

TEST_F(FileLoaderTest, SyntaxErrorsNameTheFileAndLine) {
  // The error sits in the second line of the text. The message has to give the script path,
  // game/bad.lua, and not the asset name.
  loader_.AddBundle("lua_game", Bundle({{"bad.lua.bytes", "local x = 1\nlocal = 2"}}));
  lua::State state(&loader_);
  lua::Result r = state.DoString("require('game.bad')");
  EXPECT_NE(r.error.find("game/bad.lua:2:"), std::string::npos) << r.error;
}

TEST_F(FileLoaderTest, ResetForgetsBundlesAndFolders) {
  loader_.AddBundle("lua", Bundle({{"a.lua.bytes", "return 1"}}));
  loader_.Reset();
  lua::State state(&loader_);
  EXPECT_FALSE(state.DoString("require('a')").ok);
}

TEST_F(FileLoaderTest, LooseFilesAreReadBelowTheSearchFolders) {
  auto dir = std::filesystem::temp_directory_path() /
             ("bc_lua_loader_" + std::to_string(reinterpret_cast<uintptr_t>(this)));
  std::filesystem::create_directories(dir / "game");
  std::ofstream(dir / "game" / "util.lua") << "return { answer = 42 }";
  // This file does exist one level above the search folder, so a refusal cannot be mistaken for a
  // file that was not found.
  std::ofstream(dir.parent_path() / "secret.lua") << "return 'leaked'";
  loader_.SetReadFromBundles(false);
  loader_.AddSearchPath(dir.string());
  lua::State state(&loader_);
  EXPECT_TRUE(state.DoString("assert(require('game.util').answer == 42)").ok);
  lua::Result r = state.DoFile("../secret.lua");
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("refused"), std::string::npos) << r.error;
  // The checks above are EXPECT and not ASSERT, so a failed one still reaches the cleanup. The
  // second file lies outside dir and needs its own removal.
  std::filesystem::remove_all(dir);
  std::filesystem::remove(dir.parent_path() / "secret.lua");
}

}  // namespace
}  // namespace luatest
