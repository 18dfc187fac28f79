// Screenshots to files: what is written, and that a path that cannot be
// written leaves nothing behind.
#include "scene/camera_util.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/node.h"
#include "engine/render/camera.h"
#include "engine/render/texture.h"
#include "render/render_fixture.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

class CameraUtilTest : public rendertest::RenderTest {
 protected:
  // The scene is a camera with nothing to draw, so the frame is its background colour throughout.
  // It has to be rendered here, before a test captures it.
  CameraUtilTest() : RenderTest(64, 36) {
    auto* camera = engine::Node::Create("Main Camera")->AddComponent<engine::Camera>();
    camera->backgroundColor = {200, 40, 30, 255};
    RenderFrame();
  }
  testing_support::TempDir dir;
};

TEST_F(CameraUtilTest, WritesTheFrameAsAnRgbPng) {
  std::string path = dir / "shot.png";
  {
    // Leaves an older file at the same path, so the capture must replace it. The inner scope
    // closes the stream first, which puts the text on disk.
    std::ofstream old(path);
    old << "an older picture";
  }
  ASSERT_TRUE(CameraUtil::CaptureScreenToFile(path));
  auto bytes = rendertest::ReadFile(path);
  // A PNG opens with an 8-byte signature and a 25-byte IHDR chunk, 33 bytes together. The colour
  // type lies at 8 + 4 + 4 + 4 + 4 + 1 = 25.
  ASSERT_GT(bytes.size(), 33u);
  EXPECT_EQ(bytes[25], 2) << "PNG colour type 2: RGB, no alpha";
  auto shot = engine::Texture2D::FromPNG(bytes, path);
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->width(), 64);
  EXPECT_EQ(shot->height(), 36);
  engine::Rgba32 px = shot->GetPixel(10, 10);
  EXPECT_EQ(px.r, 200);
  EXPECT_EQ(px.g, 40);
  EXPECT_EQ(px.b, 30);
}

TEST_F(CameraUtilTest, PathsThatCannotBeWrittenFailClearly) {
  fs::create_directories(dir / "folder");
  { std::ofstream(dir / "a-file") << "x"; }
  struct Case {
    std::string path, because;
  };
  // Each row pairs a path with a word the log must contain, so a failure for a different reason is
  // noticed too.
  const Case cases[] = {
      {dir / "missing/shot.png", "does not exist"},
      {dir / "a-file/shot.png", "does not exist"},
      {dir / "folder", "is a folder"},
      {"/proc/bramblecrest-shot.png", "cannot"},
      {"", "empty"},
  };
  for (const Case& c : cases) {
    rendertest::LogRecorder log;
    EXPECT_FALSE(CameraUtil::CaptureScreenToFile(c.path)) << c.path;
    EXPECT_TRUE(log.Contains(c.path) && log.Contains(c.because)) << c.path << ": " << log.All();
  }
  EXPECT_FALSE(fs::exists(dir / "missing")) << "no folder is made";
  // Only the two entries made above may remain, so a partly written or temporary file would fail
  // here.
  for (const auto& entry : fs::directory_iterator(dir.path()))
    EXPECT_TRUE(entry.path().filename() == "folder" || entry.path().filename() == "a-file") << entry.path();
  EXPECT_TRUE(fs::is_empty(dir / "folder"));
}

}  // namespace
