#include "screenshot.h"

#include <cstdio>
#include <fstream>
#include <memory>

#include "engine/player.h"
#include "engine/render/frame_renderer.h"
#include "engine/render/render_device.h"
#include "engine/render/texture.h"

namespace {

// Whether the shot was taken during the run, and whether it was written.
bool g_taken = false;
bool g_written = false;

bool WritePng(const engine::Texture2D* frame, const std::string& path) {
  std::vector<uint8_t> png = frame ? frame->EncodeToPNG() : std::vector<uint8_t>{};
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  if (png.empty() || !out) {
    std::fprintf(stderr, "bramblecrest: cannot write the screenshot %s\n", path.c_str());
    return false;
  }
  std::fprintf(stderr, "bramblecrest: screenshot written to %s\n", path.c_str());
  return true;
}

}  // namespace

void InstallScreenshot(engine::Player& player, const std::string& path) {
  engine::Display* display = player.display();
  engine::FrameRenderer* renderer = display ? display->renderer() : nullptr;
  const long long last = player.options().maxFrames;
  if (!renderer || last <= 0) return;
  renderer->frameDrawnHooks().Add([&player, path, last](engine::RenderDevice& device) {
    if (g_taken || player.time().frameCount != last) return;
    device.Flush();
    std::shared_ptr<engine::Texture2D> frame = device.ReadPixels();
    g_taken = true;
    g_written = WritePng(frame.get(), path);
  });
}

bool ScreenshotAfterRun(engine::Player& player, const std::string& path) {
  if (g_taken) return g_written;
  engine::Display* display = player.display();
  engine::FrameRenderer* renderer = display ? display->renderer() : nullptr;
  std::shared_ptr<engine::Texture2D> frame = renderer ? renderer->ReadPixels() : nullptr;
  g_taken = true;
  return g_written = WritePng(frame.get(), path);
}
