/*
 * Writes the rendered frame to a PNG file, either at once or from a routine that waits for a frame
 * to be drawn. Both paths end in WritePng, which checks the target before it encodes and logs the
 * reason for a refusal. The waiting path hands the renderer a callback that does the reading and
 * writing, while the routine polls a shared flag once a frame. Without a current renderer, both
 * paths log an error and write no file.
 */
#include "scene/camera_util.h"

#include <filesystem>
#include <memory>

#include "app/app_behaviour.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/render/frame_renderer.h"
#include "engine/render/texture.h"

namespace {

bool WritePng(const std::string& path, const engine::Texture2D& shot) {
  namespace fs = std::filesystem;
  // Logs the reason and returns false, so a check can end the function with it in one statement.
  auto fail = [&](const std::string& why) {
    engine::platform_log::Write(engine::LogLevel::Error, "CameraUtil: cannot write the screenshot " + path + ": " + why);
    return false;
  };
  if (path.empty()) return fail("the path is empty");
  fs::path target(path);
  std::error_code ec;
  // A bare file name has no parent path: "shot.png" is checked against ".", the working directory.
  fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  if (!fs::is_directory(folder, ec)) return fail("the folder " + folder.string() + " does not exist");
  if (fs::is_directory(target, ec)) return fail("it is a folder");
  std::vector<uint8_t> png = engine::EncodePNG(shot.width(), shot.height(), shot.GetPixels(), 3);
  if (png.empty()) return fail("the frame could not be encoded");
  // The new picture replaces the old one whole or not at all.
  return engine::WriteFileAtomically(path, std::string(png.begin(), png.end())) || fail("see the line above");
}

engine::Routine CaptureLater(std::string path, std::function<void()> done) {
  // Shared with the renderer's callback, which may outlive this routine when
  // its owner goes first.
  auto drawn = std::make_shared<bool>(false);
  if (engine::FrameRenderer* renderer = engine::FrameRenderer::Current()) {
    renderer->AfterFrameDrawn([path, drawn](engine::FrameRenderer& r) {
      WritePng(path, *r.ReadPixels());
      *drawn = true;
    });
    while (!*drawn) co_await engine::NextFrame{};
  } else {
    engine::platform_log::Write(engine::LogLevel::Error, "CameraUtil: no frame is drawn, so " + path + " is not written");
  }
  // Both branches come through here, so a caller waiting on done is released even when no picture
  // was written.
  co_await engine::NextFrame{};
  if (done) done();
}

}  // namespace

bool CameraUtil::CaptureScreenToFile(const std::string& path) {
  engine::FrameRenderer* renderer = engine::FrameRenderer::Current();
  if (!renderer) {
    engine::platform_log::Write(engine::LogLevel::Error, "CameraUtil: no frame is drawn, so " + path + " is not written");
    return false;
  }
  return WritePng(path, *renderer->ReadPixels());
}

void CameraUtil::CaptureScreenToFileAsyns(const std::string& path, std::function<void()> done) {
  if (!AppBehaviour::StartCorotuneGlobal(CaptureLater(path, std::move(done))))
    engine::platform_log::Write(engine::LogLevel::Error,
                                "CameraUtil: no application host runs routines, so " + path + " is not written");
}
