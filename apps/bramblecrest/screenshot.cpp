/*
 * Saves one frame of a run as a PNG. With a frame limit, the constructor hooks the renderer and
 * the hook reads the picture from the device on the last frame; otherwise AfterRun reads it from
 * the renderer. Both share one result, whose taken flag keeps a second picture from being written.
 * Call AfterRun once the run is over, since it settles the result for good.
 */
#include "screenshot.h"

#include <cstdio>
#include <filesystem>

#include "engine/player.h"
#include "engine/prefs.h"
#include "engine/render/frame_renderer.h"
#include "engine/render/render_device.h"
#include "engine/render/texture.h"

namespace {

// Written beside and renamed, so a failed write leaves no half picture; the
// folder must exist, as a mistyped one is better reported than created.
bool WritePng(const engine::Texture2D* frame, const std::string& path) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  std::error_code ec;
  // A bare file name has an empty parent path, which is_directory would reject though the current
  // directory is meant.
  const bool folderExists = folder.empty() || std::filesystem::is_directory(folder, ec);
  std::vector<uint8_t> png = frame && folderExists ? frame->EncodeToPNG() : std::vector<uint8_t>{};
  if (png.empty() || !engine::WriteFileAtomically(path, std::string(png.begin(), png.end()))) {
    std::fprintf(stderr, "bramblecrest: cannot write the screenshot %s\n", path.c_str());
    return false;
  }
  std::fprintf(stderr, "bramblecrest: screenshot written to %s\n", path.c_str());
  return true;
}

engine::FrameRenderer* RendererOf(engine::Player& player) {
  engine::Display* display = player.display();
  return display ? display->renderer() : nullptr;
}

}  // namespace

Screenshot::Screenshot(engine::Player& player, std::string path) : player_(player), path_(std::move(path)) {
  engine::FrameRenderer* renderer = RendererOf(player);
  const long long last = player.options().maxFrames;
  if (!renderer || last <= 0) return;
  // Path and result are captured by value, so the hook never touches this object; player is a
  // reference and must outlive it.
  renderer->frameDrawnHooks().Add([&player, path = path_, last, result = result_](engine::RenderDevice& device) {
    if (result->taken || player.time().frameCount != last) return;
    device.Flush();
    std::shared_ptr<engine::Texture2D> frame = device.ReadPixels();
    result->taken = true;
    result->written = WritePng(frame.get(), path);
  });
}

bool Screenshot::AfterRun() {
  if (result_->taken) return result_->written;
  engine::FrameRenderer* renderer = RendererOf(player_);
  std::shared_ptr<engine::Texture2D> frame = renderer ? renderer->ReadPixels() : nullptr;
  result_->taken = true;
  return result_->written = WritePng(frame.get(), path_);
}
