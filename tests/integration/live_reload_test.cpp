// The script author's loop in a running player: --source reads the scripts
// of the content source folder, and a saved file is live within a second.
#include <gtest/gtest.h>

#include <csignal>

#include "script_game.h"

using namespace testing_support;

namespace {

const char kMain[] = R"(local greet = require("game.greet")
local frames = 0
function Main() AppMgr.OnGameInited() end
function Update()
  frames = frames + 1
  if frames % 6 == 0 then LogUtils.Log("greet: {0}", greet.Text()) end
end
)";

// The module keeps a count in its table: a reload must keep it.
std::string Greet(const std::string& word) {
  return "local M = { count = 0 }\n"
         "function M.Text() M.count = M.count + 1; return '" + word + " ' .. M.count end\n"
         "return M\n";
}

// Waits for `text` after position `from` of the output; the time it took.
double SecondsUntil(const ChildProcess& p, const std::string& text, size_t from) {
  auto start = std::chrono::steady_clock::now();
  auto limit = start + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < limit) {
    if (p.Output().find(text, from) != std::string::npos)
      return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return 99;
}

}  // namespace

TEST(LiveReload, ASavedModuleIsLiveWithinASecondAndASyntaxErrorIsRefused) {
  TempDir dir;
  ScriptGame game(dir, {{"LuaBytes/Main.lua", kMain}, {"LuaBytes/game/greet.lua", Greet("old")}});
  ASSERT_EQ(game.Pack(), "");
  ChildProcess player(Player(), game.PlayerArgs({"--source", game.source()}), dir / "player.txt");
  ASSERT_TRUE(player.WaitForOutput("greet: old 3")) << player.Output();

  // A new version of the module: new functions, the module's data kept.
  size_t mark = player.Output().size();
  game.Write("LuaBytes/game/greet.lua", Greet("new"));
  EXPECT_LT(SecondsUntil(player, "greet: new", mark), 1.0) << player.Output();
  std::string out = player.Output();
  size_t firstNew = out.find("greet: new", mark);
  ASSERT_NE(firstNew, std::string::npos);
  EXPECT_GT(std::stoi(out.substr(firstNew + 11)), 3) << "the module's count goes on: " << out.substr(firstNew, 20);
  EXPECT_NE(out.find("live reload: game/greet.lua reloaded", mark), std::string::npos);

  // A syntax error: refused with its file:line, the running code unchanged.
  mark = player.Output().size();
  game.Write("LuaBytes/game/greet.lua", "local M = {}\nfunction M.Text( return 'broken' end\nreturn M\n");
  EXPECT_LT(SecondsUntil(player, "refused", mark), 1.0) << player.Output();
  out = player.Output();
  size_t refused = out.find("live reload: game/greet.lua refused", mark);
  ASSERT_NE(refused, std::string::npos) << out.substr(mark);
  EXPECT_NE(out.find("game/greet.lua:2:", refused), std::string::npos) << out.substr(refused);
  mark = player.Output().size();
  EXPECT_LT(SecondsUntil(player, "greet: new", mark), 1.0) << "the old code keeps running";

  // Main.lua itself: the globals it defines are replaced, Main is not run again.
  mark = player.Output().size();
  game.Write("LuaBytes/Main.lua", "function Main() LogUtils.Log('Main again') end\n"
                                  "function Update() LogUtils.Log('updated Update') end\n");
  EXPECT_LT(SecondsUntil(player, "updated Update", mark), 1.0) << player.Output();
  EXPECT_EQ(player.Output().find("Main again"), std::string::npos);

  player.Signal(SIGTERM);
  EXPECT_EQ(player.Wait(), 0) << player.Output();
  EXPECT_EQ(CountOf(player.Output(), "boot: scripts done"), 1) << "no restart";
}

// A game whose Main failed starts once Main.lua is fixed.
TEST(LiveReload, FixingAFailedMainStartsTheGame) {
  TempDir dir;
  ScriptGame game(dir, {{"LuaBytes/Main.lua", "function Main() error('not yet') end\n"}});
  ASSERT_EQ(game.Pack(), "");
  ChildProcess player(Player(), game.PlayerArgs({"--source", game.source()}), dir / "player.txt");
  ASSERT_TRUE(player.WaitForOutput("do not start")) << player.Output();
  game.Write("LuaBytes/Main.lua", "function Main() LogUtils.Log('started') end\n"
                                  "function Update() LogUtils.Log('ticking') end\n");
  EXPECT_TRUE(player.WaitForOutput("ticking", std::chrono::seconds(5))) << player.Output();
  EXPECT_NE(player.Output().find("started"), std::string::npos);
  player.Signal(SIGTERM);
  EXPECT_EQ(player.Wait(), 0);
}
