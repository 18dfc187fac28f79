/*
 * Checks the player's command line from outside: each test starts the real program with certain
 * options and judges it by its exit status, its output and the files it writes. Tests that need a
 * full boot first build content with BuildBootContent and pass it through ContentArgs. The runs
 * end by themselves, through a frame limit, a script or an early exit, except the one that sends
 * SIGTERM. Each run has a temporary folder of its own.
 */
#include <gtest/gtest.h>

#include "boot_update_content.h"
#include "child_process.h"

using testing_support::ChildProcess;
using testing_support::CountOf;
using testing_support::ProgramPath;
using testing_support::TempDir;

namespace {
std::string Player() { return ProgramPath("apps/bramblecrest/bramblecrest"); }
}  // namespace

TEST(PlayerCli, HelpDescribesTheOptions) {
  TempDir dir;
  ChildProcess p(Player(), {"--help"}, dir / "out.txt");
  EXPECT_EQ(p.Wait(), 0);
  std::string out = p.Output();
  for (const char* opt :
       {"--headless", "--unthrottled", "--frames", "--platform", "--persistent", "--content-url", "--log-level"})
    EXPECT_NE(out.find(opt), std::string::npos) << opt;
}

TEST(PlayerCli, BadArgumentsExitWithAClearMessage) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // The first case has no value at all because the option is the last argument. A count of 0 is
  // refused with the same message as a word, and the third case checks that the message quotes the
  // value given.
  const Case cases[] = {
      {{"--frames"}, "--frames needs a value"},
      {{"--frames", "0"}, "--frames needs a whole number"},
      {{"--frames", "ten"}, "not 'ten'"},
      {{"--platform", "symbian"}, "unknown platform 'symbian'"},
      {{"--log-level", "loud"}, "unknown log level 'loud'"},
      {{"--set", "novalue"}, "--set needs KEY=VALUE"},
      {{"--bogus"}, "unknown argument '--bogus'"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    ChildProcess p(Player(), c.args, dir / "out.txt");
    // Status 2 is for a bad command line; a failing script gives 1, as the --exec test below
    // expects, and 127 would mean that the program did not start at all.
    EXPECT_EQ(p.Wait(), 2) << c.args[0];
    EXPECT_NE(p.Output().find(c.message), std::string::npos) << p.Output();
  }
}

TEST(PlayerCli, HeadlessRunBootsThroughEveryPhaseAndQuitsCleanly) {
  TempDir dir;
  ASSERT_EQ(testing_support::BuildBootContent(dir / "content", "--version 2"), "");
  // The run is throttled and stops at frame 120, so all four boot phases have to finish within
  // those frames.
  std::vector<std::string> args{"--headless", "--frames", "120", "--platform", "android", "--persistent",
                                dir / "persistent", "--data", dir.path()};
  for (const auto& a : testing_support::ContentArgs(dir / "content")) args.push_back(a);
  ChildProcess p(Player(), args, dir / "out.txt");
  EXPECT_EQ(p.Wait(), 0);
  std::string out = p.Output();
  for (const char* phase : {"update", "assets", "scripts", "game"})
    EXPECT_EQ(CountOf(out, std::string("boot: ") + phase + " done in "), 1) << phase << "\n" << out;
  EXPECT_NE(out.find("quit after 120 frames"), std::string::npos);
  // The log file in the persistent folder carries the same lines.
  EXPECT_NE(testing_support::ReadFile(dir / "persistent/bramblecrest.log").find("boot: game done"), std::string::npos);
}

TEST(PlayerCli, SigtermRunsTheQuitSequenceOnceAndExitsZero) {
  TempDir dir;
  ASSERT_EQ(testing_support::BuildBootContent(dir / "content", "--version 2"), "");
  // No frame limit is given, so nothing but the signal ends this run.
  std::vector<std::string> args{"--headless", "--persistent", dir / "persistent", "--data", dir.path()};
  for (const auto& a : testing_support::ContentArgs(dir / "content")) args.push_back(a);
  ChildProcess p(Player(), args, dir / "out.txt");
  // The signal must come after the boot is done, since the test is about quitting a running game.
  ASSERT_TRUE(p.WaitForOutput("boot: game done")) << p.Output();
  p.Signal(SIGTERM);
  // A player that left SIGTERM to its default action would give 128 + 15 = 143 here, so 0 shows
  // that it handled the signal and returned normally.
  EXPECT_EQ(p.Wait(), 0);
  // Disposing the boot triggers ApplicationQuit exactly once.
  EXPECT_EQ(CountOf(p.Output(), "TriggerEvent-No One is listening this Event:775941540"), 1) << p.Output();
  EXPECT_EQ(CountOf(p.Output(), "bramblecrest: quit after"), 1);
}

TEST(PlayerCli, LogLevelFiltersTheLog) {
  TempDir dir;
  ChildProcess p(Player(),
                 {"--headless", "--unthrottled", "--frames", "10", "--log-level", "warning", "--persistent",
                  dir / "persistent", "--data", dir.path()},
                 dir / "out.txt");
  EXPECT_EQ(p.Wait(), 0);
  EXPECT_EQ(p.Output().find("[info]"), std::string::npos) << p.Output();
}
// docs/scripting.md is generated from the registrations; it must match them.
TEST(PlayerCli, ScriptingDocsMatchTheRegistrations) {
  TempDir dir;
  // The text is written to the temporary folder and compared, so a test run never changes the
  // document in the source tree.
  ChildProcess p(Player(), {"--write-script-docs", dir / "scripting.md", "--persistent", dir / "p"}, dir / "out.txt");
  ASSERT_EQ(p.Wait(), 0) << p.Output();
  const char* src = std::getenv("BC_SOURCE_DIR");
  // Checked before use because building a std::string from a null pointer is undefined behaviour.
  ASSERT_NE(src, nullptr);
  EXPECT_EQ(testing_support::ReadFile(dir / "scripting.md"),
            testing_support::ReadFile(std::string(src) + "/docs/scripting.md"))
      << "regenerate with: bramblecrest --write-script-docs docs/scripting.md";
}

TEST(PlayerCli, ExecReportsScriptFailuresInItsExitStatus) {
  struct Case {
    const char* script;  // nullptr: the file does not exist
    int status;
    const char* output;
  };
  // A script that quits gives 0, and each kind of failure gives 1: an error the script raises, an
  // error of the Lua runtime, where the traceback must be printed too, and a file that cannot be
  // read.
  const Case cases[] = {
      {"AppBehaviour.QuitApp()", 0, "quit after"},
      {"error('raised by the file')", 1, "raised by the file"},
      {"local x = nil + 1", 1, "stack traceback"},
      {nullptr, 1, "cannot read"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    std::string file = dir / "script.lua";
    // Nothing is written for the nullptr case, and the folder is new, so the path given to --exec
    // does not exist.
    if (c.script) testing_support::WriteFile(file, c.script);
    ChildProcess p(Player(), {"--exec", file, "--unthrottled", "--frames", "50", "--persistent", dir / "p"},
                   dir / "out.txt");
    EXPECT_EQ(p.Wait(), c.status) << (c.script ? c.script : "missing file") << "\n" << p.Output();
    EXPECT_NE(p.Output().find(c.output), std::string::npos) << p.Output();
  }
}

