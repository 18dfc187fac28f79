// The script author's commands: scripts/play.sh (./dev play) runs a game
// from its source folder with a local bcserver and its rules; a player with
// no reachable content server says so and what would move it on.
#include <gtest/gtest.h>

#include <cstdlib>

#include "script_game.h"

using namespace testing_support;

namespace {

std::string Source(const std::string& relative) {
  const char* src = std::getenv("BC_SOURCE_DIR");
  return std::string(src ? src : ".") + "/" + relative;
}

// Sends action 2001 to the server named in BC_GAME_SERVER and logs the string of the reply. The
// test sets no such variable itself, so the address has to come from the script that starts the
// player.
const char kNetMain[] = R"(function Main()
  local client = KorvNetClient.Create()
  client:SetUrl(os.getenv("BC_GAME_SERVER"))
  client.OnGetMsg = function(pkg)
    if pkg.ActionId == 2001 then LogUtils.Log("answer: {0}", pkg.Reader:ReadString()) end
  end
  local w = client.Writer
  w:WriteActionId(2001)
  client:SendCurAction(2001)
  AppMgr.OnGameInited()
end
)";

}  // namespace

TEST(DevLoop, PlayRunsAGameFromItsSourceFolderWithBcserverAndItsRules) {
  TempDir dir;
  ScriptGame game(dir, {{"LuaBytes/Main.lua", kNetMain}});
  // The rule has to agree with kNetMain: the same action number, and a body that begins with a
  // string because the script calls ReadString.
  WriteFile(dir / "server/rules.json",
            R"({"actions": {"2001": {"body": [{"type": "string", "value": "hello from the rules"}]}}})");
  ::setenv("BC_PLAY_WORK", (dir / "work").c_str(), 1);
  // The child gets its copy of the environment at the fork inside this constructor, so
  // BC_PLAY_WORK may be removed again as soon as it returns.
  ChildProcess play("/bin/bash",
                    {Source("scripts/play.sh"), ProgramPath(""), game.source(), "--headless", "--unthrottled",
                     "--frames", "200"},
                    dir / "play.txt");
  ::unsetenv("BC_PLAY_WORK");
  ASSERT_EQ(play.Wait(), 0) << play.Output();
  std::string out = play.Output();
  EXPECT_NE(out.find("answer: hello from the rules"), std::string::npos) << out;
  EXPECT_NE(out.find("scripts: read from the source folder " + game.source() + "/LuaBytes"), std::string::npos)
      << out;
  EXPECT_NE(out.find("--no-update"), std::string::npos) << out;
  EXPECT_EQ(CountOf(out, "正在获取版本信息"), 1) << "the update's texts are logged once\n" << out;
}

// Without a reachable content server the player names it and the ways out;
// with --no-update the packaged content runs; a boot that stops advancing
// says what it waits for.
TEST(DevLoop, AnUnreachableContentServerIsSaidClearly) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> expected;
    // A text that must not appear: "Main ran" where the boot has to stop before the game, the
    // server complaint where no update is tried.
    const char* absent;
  };
  // The first two cases fail at the same address, but only the first leaves out --content-url and
  // so expects the notice about the built-in address. The third keeps the unreachable server and
  // must run the packaged content all the same. The last has no package either, so the boot stops
  // at the manifest.
  const Case cases[] = {
      {{"--set", "ResOSS=http://127.0.0.1:1/"},
       {"no content server given (--content-url); using the built-in address http://127.0.0.1:1/",
        "the content server http://127.0.0.1:1/ could not be read", "--no-update",
        "boot: still waiting after 2 s for RetryUpdate"},
       "Main ran"},
      {{"--content-url", "http://127.0.0.1:1/"},
       {"the content server http://127.0.0.1:1/ could not be read", "boot: still waiting after 2 s for RetryUpdate"},
       "Main ran"},
      {{"--content-url", "http://127.0.0.1:1/", "--no-update"},
       {"running the packaged content", "Main ran", "boot: game done"},
       "could not be read"},
      {{"--no-update", "--streaming", "/nonexistent"},
       {"boot: the asset manifest did not load (no packaged content in --streaming"},
       "Main ran"},
  };
  for (const Case& c : cases) {
    // Each case gets a folder and a packed game of its own, so nothing written by one run can help
    // or hinder the next.
    TempDir dir;
    ScriptGame game(dir, {{"LuaBytes/Main.lua", "function Main() LogUtils.Log('Main ran'); AppMgr.OnGameInited() end"}});
    ASSERT_EQ(game.Pack(), "");
    // The 2 here is the "2 s" in the expected waiting lines; change them together.
    std::vector<std::string> args = game.PlayerArgs({"--unthrottled", "--frames", "200", "--set", "bootWaitLogSeconds=2"});
    args.insert(args.end(), c.args.begin(), c.args.end());
    ChildProcess player(Player(), args, dir / "player.txt");
    // The status is 0 even where the boot never finishes, so only the log tells a stuck boot from
    // a good one.
    EXPECT_EQ(player.Wait(), 0);
    std::string out = player.Output();
    for (const std::string& text : c.expected) EXPECT_NE(out.find(text), std::string::npos) << text << "\n" << out;
    EXPECT_EQ(out.find(c.absent), std::string::npos) << c.absent << "\n" << out;
  }
}
