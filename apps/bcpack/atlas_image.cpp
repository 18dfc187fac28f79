/*
 * Converts between PNG files held in a string and Image pixel buffers by means of stb, whose code
 * is compiled privately into this source file. Decoding asks for four channels whatever the PNG
 * holds, so the buffer has four bytes per pixel.
 */
#include "atlas_image.h"

#include <cstring>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

namespace bcpack {

bool DecodePNG(const std::string& bytes, Image* image, std::string* reason) {
  int w = 0, h = 0, channels = 0;
  stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()),
                                          &w, &h, &channels, 4);
  if (!pixels) {
    *reason = stbi_failure_reason() ? stbi_failure_reason() : "unknown format";
    return false;
  }
  image->width = w;
  image->height = h;
  image->rgba.assign(pixels, pixels + static_cast<size_t>(w) * h * 4);
  stbi_image_free(pixels);
  return true;
}

std::string EncodePNG(const Image& image) {
  std::string out;
  // stb hands the encoded file over through this callback, possibly in several pieces, so the
  // bytes are appended to the string passed as context.
  auto append = [](void* context, void* data, int size) { static_cast<std::string*>(context)->append(static_cast<char*>(data), size); };
  if (!stbi_write_png_to_func(append, &out, image.width, image.height, 4, image.rgba.data(), image.width * 4)) return {};
  return out;
}

}  // namespace bcpack
