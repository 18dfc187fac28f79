// Running Lua without a boot: --exec of standard input or of a content
// game, the --repl console with the frame loop running, and the game's own
// log lines (print included) in order under a quiet runtime.
#include <gtest/gtest.h>

#include "script_game.h"

using namespace testing_support;

namespace {
// The player with `input` on its standard input.
ChildProcess WithInput(const TempDir& dir, const std::string& input, const std::string& args) {
  WriteFile(dir / "input.txt", input);
  // The shell is there for the input redirection, and it also splits `args` into words, so a
  // caller must quote an argument that has to stay whole. The frame limit ends a run whose script
  // never quits. The object is built directly in the caller's variable, so one ChildProcess owns
  // the pid.
  return ChildProcess("/bin/sh",
                      {"-c", Player() + " " + args + " --headless --unthrottled --frames 300 --persistent " +
                                 dir / "p" + " < " + dir / "input.txt"},
                      dir / "out.txt");
}
}  // namespace

TEST(ConsoleAndExec, TheConsoleEvaluatesLinesWhileFramesRun) {
  TempDir dir;
  ChildProcess p = WithInput(dir,
                             "x = 40\n"
                             "x + 2, 'two values'\n"
                             "KorvNetClient.Create() ~= nil\n"
                             "nosuch.call()\n"
                             "AppBehaviour.StartCorotuneGlobal(function() WaitForFrames(5) "
                             "print('five frames later') AppBehaviour.QuitApp() end)\n",
                             "--repl");
  // The last input line makes the script quit, so the test needs no signal to end the run.
  EXPECT_EQ(p.Wait(), 0) << p.Output();
  std::string out = p.Output();
  EXPECT_NE(out.find("42\ttwo values\n"), std::string::npos) << out;
  EXPECT_NE(out.find("true\n"), std::string::npos) << "the whole surface is there\n" << out;
  EXPECT_NE(out.find("console:1: attempt to index global 'nosuch'"), std::string::npos) << out;
  // Printed by a coroutine that waits five frames, so it appears only if frames advance while the
  // console is open.
  EXPECT_NE(out.find("five frames later"), std::string::npos) << out;
  EXPECT_EQ(out.find("quit after 300 frames"), std::string::npos) << "the script quit, not --frames\n" << out;
}

TEST(ConsoleAndExec, ExecRunsStandardInputAndAContentGamesMain) {
  TempDir dir;
  ScriptGame game(dir, {{"LuaBytes/Main.lua", "local shop = require('game.shop')\n"
                                              "function Main() LogUtils.Log('Main: {0}', shop.Name()) "
                                              "AppBehaviour.QuitApp() end\n"},
                        {"LuaBytes/game/shop.lua", "return { Name = function() return 'the shop' end }\n"}});
  struct Case {
    std::string args, input, expected;
  };
  // The three forms of --exec: "-" reads the script from standard input, while a content source
  // folder and the path of its Main.lua must both run Main and let it find game.shop through
  // require. The game is not packed here.
  const Case cases[] = {
      {"--exec -", "print('from stdin', 1 + 1) AppBehaviour.QuitApp()", "from stdin\t2"},
      {"--exec " + game.source(), "", "Main: the shop"},
      {"--exec " + game.source() + "/LuaBytes/Main.lua", "", "Main: the shop"},
  };
  for (const Case& c : cases) {
    ChildProcess p = WithInput(dir, c.input, c.args);
    EXPECT_EQ(p.Wait(), 0) << c.args << "\n" << p.Output();
    EXPECT_NE(p.Output().find(c.expected), std::string::npos) << c.args << "\n" << p.Output();
  }
}

TEST(ConsoleAndExec, TheGamesLinesStayInOrderUnderAQuietRuntime) {
  TempDir dir;
  ChildProcess p = WithInput(dir,
                             "print('one') LogUtils.Log('two') print('three', nil) LogUtils.LogWarning('four') "
                             "AppBehaviour.QuitApp()",
                             "--exec - --log-level warning");
  EXPECT_EQ(p.Wait(), 0);
  std::string out = p.Output();
  size_t one = out.find("[info] one"), two = out.find("[info] two"), three = out.find("[info] three\tnil"),
         four = out.find("[warning] four");
  ASSERT_NE(four, std::string::npos) << out;
  // Only `four` needs its own check. A missing earlier line has the position npos, the largest
  // size_t, which makes one of these comparisons false.
  EXPECT_TRUE(one < two && two < three && three < four) << out;
  EXPECT_EQ(out.find("quit after"), std::string::npos) << "the runtime's info lines are quiet\n" << out;
  EXPECT_NE(ReadFile(dir / "p/bramblecrest.log").find("[info] three\tnil"), std::string::npos) << "print is logged";

  // This run writes the same input.txt and out.txt again, so the first one must have ended and its
  // output must have been copied to `out` before this point.
  ChildProcess quiet = WithInput(dir, "print('hidden') LogUtils.LogError('shown') AppBehaviour.QuitApp()",
                                 "--exec - --game-log-level error");
  EXPECT_EQ(quiet.Wait(), 0);
  // print logs at info level, so a game log level of error drops it and lets LogError through.
  EXPECT_EQ(quiet.Output().find("hidden"), std::string::npos) << quiet.Output();
  EXPECT_NE(quiet.Output().find("shown"), std::string::npos) << quiet.Output();
}

TEST(ConsoleAndExec, TheConsoleJoinsTheRunningGamesScripts) {
  TempDir dir;
  ScriptGame game(dir, {{"LuaBytes/Main.lua", "score = 0\nfunction Main() score = 7 end\n"}});
  ASSERT_EQ(game.Pack(), "");
  std::string args;
  // The arguments pass through the shell in WithInput; the single quotes keep each one whole,
  // whatever spaces its path has.
  for (const std::string& a : game.PlayerArgs({"--source", game.source(), "--repl"})) args += "'" + a + "' ";
  ChildProcess p = WithInput(dir, "'score is ' .. score\nAppBehaviour.QuitApp()\n", args);
  EXPECT_EQ(p.Wait(), 0) << p.Output();
  // Loading Main.lua sets score to 0 and only Main sets it to 7, so 7 shows both that the console
  // shares the game's globals and that its first line ran after Main.
  EXPECT_NE(p.Output().find("score is 7"), std::string::npos) << "lines wait until Main has run\n" << p.Output();
}
