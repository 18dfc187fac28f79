// PNG textures come out of downloaded bundles and are decoded by SDL_image.
#include <cstdint>
#include <vector>

#include "quiet_log.h"
#include "engine/render/texture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QuietLog();
  static const bool ready = [] {
    // SDL keeps its error text in a per-thread buffer made on the first error
    // and kept for the process; one failed decode here keeps that buffer out
    // of the first input's leak check.
    (void)engine::Texture2D::FromPNG({'n', 'o', 'p', 'e'}, "warm-up");
    return true;
  }();
  (void)ready;
  (void)engine::Texture2D::FromPNG(std::vector<uint8_t>(data, data + size), "fuzz");
  return 0;
}
