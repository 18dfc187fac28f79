/*
 * Runs the demo from end to end with real processes: bcpack builds the content, bcserver answers
 * as the game server, and the player boots from the one and connects to the other. The steps
 * depend on each other: the content must be complete and the server's port known before the player
 * starts. What happened inside the player is judged from its exit status and from the lines it
 * logs.
 */
#include <gtest/gtest.h>

#include <regex>

#include "child_process.h"

using testing_support::ChildProcess;
using testing_support::CountOf;
using testing_support::ProgramPath;
using testing_support::TempDir;

namespace {

std::string Source(const std::string& relative) {
  const char* src = std::getenv("BC_SOURCE_DIR");
  return std::string(src ? src : ".") + "/" + relative;
}

// bcserver with the demo's rules on a free port; stopped with the test.
struct DemoServer {
  // Port 0 lets the system choose a free port, so the real number has to be read back from the
  // server's output. If the line does not come within WaitForOutput's default 30 seconds, `port`
  // stays empty, which the test must check before using it.
  explicit DemoServer(const TempDir& dir)
      : process(ProgramPath("apps/bcserver/bcserver"), {"--port", "0", "--rules", Source("demo/server/rules.json")},
                dir / "bcserver.txt") {
    if (process.WaitForOutput("bcserver listening on")) {
      std::smatch m;
      std::string out = process.Output();
      // For "bcserver listening on 4711" the first group gives "4711". The match refers into
      // `out`, so that string has to outlive it.
      if (std::regex_search(out, m, std::regex("bcserver listening on ([0-9]+)"))) port = m[1];
    }
  }
  ChildProcess process;
  std::string port;
};

}  // namespace

// A fresh persistent folder, the demo's packaged content and its release
// folder as the content server: the boot reaches Main, which logs in to the
// game server and enters the world.
TEST(DemoBoot, FromAFreshFolderToMainAndIntoTheWorld) {
  TempDir dir;
  ChildProcess pack(ProgramPath("apps/bcpack/bcpack"), {"--source", Source("demo/content"), "--out", dir / "content"},
                    dir / "bcpack.txt");
  // Wait returns once bcpack has ended, so the player below never reads a half-built folder.
  ASSERT_EQ(pack.Wait(), 0) << pack.Output();
  DemoServer server(dir);
  ASSERT_FALSE(server.port.empty()) << server.process.Output();

  // The player ends by itself after 400 frames, so the update, the login and the scene in the yard
  // must all fit into that many.
  ChildProcess player(ProgramPath("apps/bramblecrest/bramblecrest"),
                      {"--headless", "--unthrottled", "--frames", "400", "--data", Source("demo"), "--streaming",
                       dir / "content/packaged", "--content-url", "file://" + dir / "content/", "--persistent",
                       dir / "persistent", "--server", "127.0.0.1:" + server.port},
                      dir / "player.txt");
  ASSERT_EQ(player.Wait(), 0) << player.Output();
  std::string out = player.Output();
  // Exactly one line for each phase: none would mean that the boot stopped before it, two that a
  // phase ran again.
  for (const char* phase : {"update", "assets", "scripts", "game"})
    EXPECT_EQ(CountOf(out, std::string("boot: ") + phase + " done in "), 1) << phase << "\n" << out;
  EXPECT_NE(out.find("demo: Main on"), std::string::npos) << out;
  EXPECT_NE(out.find("demo: badge sprite 16x16"), std::string::npos) << "a texture asset from the bundles\n" << out;
  EXPECT_NE(out.find("demo: Hero the ranger of level 3"), std::string::npos) << "a node template from the bundles\n"
                                                                             << out;
  EXPECT_NE(out.find("demo: world: 3 villagers walk on a navigation mesh; sounds loaded"), std::string::npos)
      << "clips from the bundles and a mesh baked from the level\n" << out;
  EXPECT_NE(out.find("demo: logged in as user"), std::string::npos) << out;
  EXPECT_NE(out.find("demo: role created"), std::string::npos) << out;
  EXPECT_NE(out.find("entered the world"), std::string::npos) << out;
  // The yard: trigger and contact relays, and the hero's animator with its clip event.
  for (const char* line : {"demo: Walker entered the shrine", "demo: Walker bumped into Porter",
                           "demo: the hero's clip event says 'breath'", "demo: the hero's animator enters Wave"})
    EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
  EXPECT_EQ(out.find("Lua error"), std::string::npos) << out;
}
