#pragma once
// Shared pieces of the render tests: a headless player, a log recorder and
// golden-image comparison.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/player.h"
#include "engine/render/texture.h"

namespace rendertest {

// Every log line written while it lives.
class LogRecorder {
 public:
  LogRecorder();
  ~LogRecorder();
  bool Contains(const std::string& part) const;
  std::string All() const;
  std::vector<std::pair<engine::LogLevel, std::string>> lines;

 private:
  int id_;
};

// A headless player of the given screen size.
class RenderTest : public ::testing::Test {
 protected:
  explicit RenderTest(int width = 320, int height = 180);
  std::unique_ptr<engine::Player> player;
  // Runs one frame and reads it back.
  std::shared_ptr<engine::Texture2D> RenderFrame();
};

std::string SourcePath(const std::string& relative);
std::vector<uint8_t> ReadFile(const std::string& path);

// Compares the image with tests/golden/<name>.png, allowing each channel to
// differ by `tolerance` and up to `maxBadPixels` pixels to differ more. With
// BC_UPDATE_GOLDEN=1 the golden is (re)written instead. On a mismatch the
// actual image is written to <build dir>/golden-actual/<name>.png.
::testing::AssertionResult MatchesGolden(const engine::Texture2D& image, const std::string& name, int tolerance = 8,
                                         int maxBadPixels = 16);

}  // namespace rendertest
