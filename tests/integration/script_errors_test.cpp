// What a script author reads when the game's scripts go wrong: the file and
// line, what did not start, the path and type of an asset that did not load,
// and an error of every frame once with a count.
#include <gtest/gtest.h>

#include "script_game.h"

using namespace testing_support;

// Each case packs a small game, runs it for 120 headless frames and looks for its texts in the
// player's output.
TEST(ScriptErrors, TheLogSaysWhatFailedAndWhere) {
  struct Case {
    const char* main;
    std::vector<std::string> expected;
    // The default keeps the other cases on the packed content.
    bool fromSource = false;  // bcpack refuses a syntax error: run the folder itself
  };
  const Case cases[] = {
      {"function main() end",
       {"Main.lua defines no global function Main (the scripts define 'main'; names are case-sensitive)",
        "the frame ticks do not start"}},
      {"function Main() end\nfunction update() end",
       {"scripts: no global function Update (the scripts define 'update'; names are case-sensitive); it is not "
        "called"}},
      {"function Main() error('boom') end",
       {"Main.lua:1: boom", "Main raised an error (above); the frame ticks (Update, LateUpdate, FixedUpdate) do not start"}},
      {"function Main(\n", {"Main.lua:2:", "Main.lua failed to run"}, true},
      {"function Main()\n"
       "  local bad = vesk.Assets.LoadAsset('Assets/UI/hello.txt', 'TextureAsset')\n"
       "  LogUtils.Log('first: {0} {1}', tostring(bad.asset), bad.error)\n"
       "  local good = vesk.Assets.LoadAsset('Assets/UI/hello.txt', 'TextAsset')\n"
       "  LogUtils.Log('second: {0}', good.text)\n"
       "end",
       {"asset Assets/UI/hello.txt (type \"TextureAsset\") not loaded: \"TextureAsset\" is not an asset type (the "
        "types: TextAsset, Scene, ",
        "first: nil asset == null", "second: hello"}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    // A script that bcpack would refuse is packed as an empty file, so Pack can still succeed.
    ScriptGame game(dir, {{"LuaBytes/Main.lua", c.fromSource ? "" : c.main}, {"UI/hello.txt", "hello"}});
    ASSERT_EQ(game.Pack(), "");
    // Written after packing, so for a fromSource case the broken script is in the source folder
    // only. For the others it rewrites the same text.
    game.Write("LuaBytes/Main.lua", c.main);
    std::vector<std::string> args = game.PlayerArgs({"--unthrottled", "--frames", "120", "--no-update"});
    if (c.fromSource) args.insert(args.end(), {"--source", game.source()});
    ChildProcess player(Player(), args, dir / "out.txt");
    // A script error does not change the exit code: the player still runs its frames and ends with
    // 0.
    EXPECT_EQ(player.Wait(), 0);
    std::string out = player.Output();
    // Each text may stand anywhere in the output; their order is not checked.
    for (const std::string& text : c.expected) EXPECT_NE(out.find(text), std::string::npos) << text << "\n" << out;
  }
}

TEST(ScriptErrors, AnErrorOfEveryFrameIsLoggedOnceWithACount) {
  TempDir dir;
  ScriptGame game(dir, {{"LuaBytes/Main.lua", "function Main() end\nfunction Update() error('every frame') end"}});
  ASSERT_EQ(game.Pack(), "");
  ChildProcess player(Player(), game.PlayerArgs({"--unthrottled", "--frames", "120", "--no-update"}), dir / "out.txt");
  EXPECT_EQ(player.Wait(), 0);
  std::string out = player.Output();
  // Update fails on every frame it runs, yet only the first failure may print its traceback.
  EXPECT_EQ(CountOf(out, "stack traceback"), 1) << out;
  // The message is checked in two pieces, around the number of repeats, so the test does not
  // depend on how many frames reached Update.
  EXPECT_NE(out.find("Lua error in Update repeated "), std::string::npos) << out;
  EXPECT_NE(out.find("more times: Main.lua:2: every frame"), std::string::npos) << out;
}
