// bramblecrest --screenshot: the last frame of a run as a PNG, with no script.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/render/texture.h"
#include "render_fixture.h"
#include "support/temp_dir.h"

namespace {

// Without BC_BINARY_DIR the path is relative to the working directory, so the test then has to run
// from the top of the build tree.
std::string Player() {
  const char* bin = std::getenv("BC_BINARY_DIR");
  return std::string(bin ? bin : ".") + "/apps/bramblecrest/bramblecrest";
}

// The player's standard output and errors both land in out.txt inside the case's temporary folder,
// which also serves as its data root, so a test can search the messages afterwards. The return
// value is the exit code, or -1 when the command did not end by a normal exit.
int RunPlayer(const std::string& args, const testing_support::TempDir& dir) {
  const std::string command = Player() + " --headless --unthrottled --persistent " + dir.path() + "/p --data " +
                              dir.path() + " " + args + " >" + dir.path() + "/out.txt 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ScreenshotTest, TheLastFrameOfAHeadlessRunIsWritten) {
  testing_support::TempDir dir;
  // An empty script keeps the boot out; the frame is the empty scene's.
  std::ofstream(dir / "idle.lua") << "-- nothing\n";
  const std::string shot = dir / "shot.png";
  ASSERT_EQ(RunPlayer("--frames 3 --width 160 --height 90 --exec " + dir / "idle.lua" + " --screenshot " + shot, dir), 0)
      << testing_support::ReadFile(dir / "out.txt");
  auto image = engine::Texture2D::FromPNG(rendertest::ReadFile(shot), shot);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->width(), 160);
  EXPECT_EQ(image->height(), 90);
}

TEST(ScreenshotTest, AnUnwritablePathFailsTheRunWithItsName) {
  testing_support::TempDir dir;
  std::ofstream(dir / "idle.lua") << "-- nothing\n";
  // The folder missing/folder is never created, so the image cannot be opened for writing. The run
  // must end with 1 and must also name the reason in its output.
  EXPECT_EQ(RunPlayer("--frames 2 --exec " + dir / "idle.lua" + " --screenshot " + dir / "missing/folder/shot.png", dir), 1);
  EXPECT_NE(testing_support::ReadFile(dir / "out.txt").find("cannot write the screenshot"), std::string::npos);
}

}  // namespace
