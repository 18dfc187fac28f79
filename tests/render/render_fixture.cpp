/*
 * Runs the engine without a window for render tests and checks what comes out, both the log and
 * the pixels. The fixture owns a player for the length of one test, steps it and hands back the
 * frame as a texture. That texture can go to the golden comparison, which either rewrites the
 * stored PNG or reads it and counts pixels that differ too much. Environment variables choose the
 * source folder, the output folder and the rewrite mode, with the current directory as the
 * fallback for both folders.
 */
#include "render_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/render/frame_renderer.h"

namespace rendertest {

LogRecorder::LogRecorder() {
  // The listener holds a pointer to this object, so the recorder must stay at its address until
  // the destructor removes the listener by its id.
  id_ = engine::platform_log::AddListener(
      [this](engine::LogLevel level, std::string_view text) { lines.emplace_back(level, std::string(text)); });
}
LogRecorder::~LogRecorder() { engine::platform_log::RemoveListener(id_); }

// Looks at one line at a time, so text that runs across two lines is not found.
bool LogRecorder::Contains(const std::string& part) const {
  for (const auto& [level, text] : lines)
    if (text.find(part) != std::string::npos) return true;
  return false;
}

std::string LogRecorder::All() const {
  std::string out;
  for (const auto& [level, text] : lines) out += text + "\n";
  return out;
}

RenderTest::RenderTest(int width, int height) {
  engine::PlayerOptions options;
  options.headless = true;
  options.width = width;
  options.height = height;
  options.folders.persistent = (std::filesystem::temp_directory_path() / "bc-render-test").string();
  player = std::make_unique<engine::Player>(options);
}

// Gives null when there is no current renderer after the step, so callers check the result before
// using it.
std::shared_ptr<engine::Texture2D> RenderTest::RenderFrame() {
  player->Step(1);
  engine::FrameRenderer* r = engine::FrameRenderer::Current();
  return r ? r->ReadPixels() : nullptr;
}

std::string SourcePath(const std::string& relative) {
  const char* root = std::getenv("BC_SOURCE_DIR");
  return std::string(root ? root : ".") + "/" + relative;
}

// A file that cannot be opened gives an empty vector, the same as an empty file; for a golden this
// ends as "no readable golden".
std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

namespace {
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
}  // namespace

::testing::AssertionResult MatchesGolden(const engine::Texture2D& image, const std::string& name, int tolerance,
                                         int maxBadPixels) {
  const std::string goldenPath = SourcePath("tests/golden/" + name + ".png");
  const char* update = std::getenv("BC_UPDATE_GOLDEN");
  // Only the exact value 1 rewrites; other values still compare.
  if (update && std::string(update) == "1") {
    WriteFile(goldenPath, image.EncodeToPNG());
    return ::testing::AssertionSuccess() << "golden written";
  }
  const char* bin = std::getenv("BC_BINARY_DIR");
  const std::string actualPath = std::string(bin ? bin : ".") + "/golden-actual/" + name + ".png";
  auto golden = engine::Texture2D::FromPNG(ReadFile(goldenPath), goldenPath);
  auto fail = [&](const std::string& why) {
    WriteFile(actualPath, image.EncodeToPNG());
    return ::testing::AssertionFailure() << name << ": " << why << "; actual image written to " << actualPath
                                         << " (BC_UPDATE_GOLDEN=1 rewrites the golden)";
  };
  if (!golden) return fail("no readable golden at " + goldenPath);
  // Sizes must agree before the loop below, which uses one index for both pixel arrays.
  if (golden->width() != image.width() || golden->height() != image.height())
    return fail("size " + std::to_string(image.width()) + "x" + std::to_string(image.height()) + " differs from golden " +
                std::to_string(golden->width()) + "x" + std::to_string(golden->height()));
  int bad = 0, worst = 0;
  const auto& a = image.GetPixels();
  const auto& b = golden->GetPixels();
  for (size_t i = 0; i < a.size(); ++i) {
    // A pixel's difference is that of its worst channel, alpha included. With the default
    // tolerance of 8, a channel off by 8 passes and one off by 9 makes the pixel bad; 16 bad
    // pixels still pass and 17 fail.
    int d = std::max({std::abs(a[i].r - b[i].r), std::abs(a[i].g - b[i].g), std::abs(a[i].b - b[i].b),
                      std::abs(a[i].a - b[i].a)});
    worst = std::max(worst, d);
    if (d > tolerance) ++bad;
  }
  if (bad > maxBadPixels)
    return fail(std::to_string(bad) + " pixels differ by more than " + std::to_string(tolerance) + " (worst " +
                std::to_string(worst) + ")");
  return ::testing::AssertionSuccess();
}

}  // namespace rendertest
