// bcpack catches a content source's mistakes, and a repacked change always
// reaches the player.
#include <gtest/gtest.h>

#include "script_game.h"

using namespace testing_support;

namespace {
// Runs bcpack to its end and hands back its exit status without asserting on it, because callers
// expect refusals as well as successes. The extra arguments follow the source and output folders,
// and *out is replaced by this run's output.
int PackStatus(const ScriptGame& game, const TempDir& dir, const std::vector<std::string>& extra, std::string* out) {
  std::vector<std::string> args{"--source", game.source(), "--out", game.out()};
  args.insert(args.end(), extra.begin(), extra.end());
  ChildProcess pack(Bcpack(), args, dir / "bcpack.txt");
  int status = pack.Wait();
  *out = pack.Output();
  return status;
}
}  // namespace

TEST(BcpackChecks, MistakesInTheSourceAreNamed) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> files;
    int status;
    std::string message;
  };
  const Case cases[] = {
      {{{"LuaBytes/Main.lua", "function Main() end"}, {"LuaBytes/game/shop.lua", "local M = {}\nfunction M.Buy(\nreturn M"}},
       1, "LuaBytes/game/shop.lua:3:"},
      {{{"LuaBytes/Main.lua", "function Main() end"}, {"LuaBytes/Game/a.lua", "x = 1"}, {"LuaBytes/game/b.lua", "y = 1"}},
       1, "folders LuaBytes/Game and LuaBytes/game differ only in letter case"},
      {{{"UI/readme.txt", "no scripts"}}, 0, "has no LuaBytes/ folder"},
      {{{"Scripts/Main.lua", "function Main() end"}, {"LuaBytes/util.lua", "x = 1"}}, 0,
       "Scripts/Main.lua is outside LuaBytes/"},
  };
  for (const Case& c : cases) {
    // Each case gets its own folder. With a shared one, a build left by another case could make
    // the check for packaged/ver fail.
    TempDir dir;
    ScriptGame game(dir, {});
    for (const auto& [name, text] : c.files) game.Write(name, text);
    std::string out;
    EXPECT_EQ(PackStatus(game, dir, {}, &out), c.status) << out;
    EXPECT_NE(out.find(c.message), std::string::npos) << c.message << "\n" << out;
    if (c.status != 0) EXPECT_FALSE(std::filesystem::exists(game.out() + "/packaged/ver")) << "nothing is built";
  }
}

TEST(BcpackChecks, AChangedBuildRaisesTheVersionOrIsRefused) {
  TempDir dir;
  ScriptGame game(dir, {{"LuaBytes/Main.lua", "function Main() end -- 1"}});
  std::string out;
  ASSERT_EQ(PackStatus(game, dir, {}, &out), 0) << out;
  EXPECT_NE(out.find("content version 1"), std::string::npos) << out;
  // Packing the same source into the same output folder again must not count as a change.
  ASSERT_EQ(PackStatus(game, dir, {}, &out), 0) << out;
  EXPECT_NE(out.find("content version 1"), std::string::npos) << "unchanged content keeps its version\n" << out;

  // Only the digit in a Lua comment differs, which is already enough to take the version from 1 to
  // 2.
  game.Write("LuaBytes/Main.lua", "function Main() end -- 2");
  ASSERT_EQ(PackStatus(game, dir, {}, &out), 0) << out;
  EXPECT_NE(out.find("this build is version 2"), std::string::npos) << out;

  game.Write("LuaBytes/Main.lua", "function Main() end -- 3");
  // Version 2 was used by the previous build, so asking for it again with different content is
  // refused. The third edit is then still unpacked, and the next call builds it as 7: a version
  // may skip numbers as long as it rises.
  EXPECT_EQ(PackStatus(game, dir, {"--version", "2"}, &out), 1);
  EXPECT_NE(out.find("--version 2 is not higher"), std::string::npos) << out;
  EXPECT_EQ(PackStatus(game, dir, {"--version", "7"}, &out), 0) << out;
}

// Edit, repack, run again on the same device: the new script runs.
TEST(BcpackChecks, ARepackedScriptIsTheOneThatRuns) {
  // The folder and game outlive both rounds, so the v2 player starts with whatever the v1 run left
  // behind. A fresh folder per round would not show a stale script being run.
  TempDir dir;
  ScriptGame game(dir, {{"LuaBytes/Main.lua", "function Main() LogUtils.Log('script v1') end"}});
  for (const char* version : {"v1", "v2"}) {
    game.Write("LuaBytes/Main.lua", std::string("function Main() LogUtils.Log('script ") + version + "') end");
    ASSERT_EQ(game.Pack(), "");
    ChildProcess player(Player(), game.PlayerArgs({"--unthrottled", "--frames", "120", "--no-update"}),
                        dir / "player.txt");
    EXPECT_EQ(player.Wait(), 0);
    EXPECT_NE(player.Output().find(std::string("script ") + version), std::string::npos) << player.Output();
  }
}
