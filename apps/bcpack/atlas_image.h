#pragma once
// RGBA8 images for the atlas build, rows top first, with PNG decode and a
// deterministic PNG encode.
#include <cstdint>
#include <string>
#include <vector>

namespace bcpack {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4

  uint8_t* At(int x, int y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
  const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

// False with the decoder's reason when the bytes are not an image.
bool DecodePNG(const std::string& bytes, Image* image, std::string* reason);
// Empty when encoding fails.
std::string EncodePNG(const Image& image);

}  // namespace bcpack
