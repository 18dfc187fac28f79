// PNG textures come out of downloaded bundles and are decoded by SDL_image.
#include <cstdint>
#include <vector>

#include "engine/log.h"
#include "engine/render/texture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    engine::platform_log::SetMinLevel(engine::LogLevel::Error);
    // SDL keeps its error text in a per-thread buffer made on the first error
    // and kept for the process; one failed decode here keeps that buffer out
    // of the first input's leak check.
    (void)engine::Texture2D::FromPNG({'n', 'o', 'p', 'e'}, "warm-up");
    return true;
  }();
  (void)quiet;
  (void)engine::Texture2D::FromPNG(std::vector<uint8_t>(data, data + size), "fuzz");
  return 0;
}
