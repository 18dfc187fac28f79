#include "screenshot.h"

#include <fstream>

#include "engine/render/frame_renderer.h"
#include "engine/render/texture.h"
#include "util/log_utils.h"

bool WriteScreenshot(const std::string& path) {
  engine::FrameRenderer* renderer = engine::FrameRenderer::Current();
  std::shared_ptr<engine::Texture2D> frame = renderer ? renderer->ReadPixels() : nullptr;
  const std::vector<uint8_t> png = frame ? frame->EncodeToPNG() : std::vector<uint8_t>{};
  std::ofstream out(path, std::ios::binary);
  if (png.empty() || !out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()))) {
    LogUtils::LogError("bramblecrest: cannot write the screenshot {0}", path);
    return false;
  }
  LogUtils::Log("bramblecrest: screenshot written to {0}", path);
  return true;
}
