/*
 * Stores an image as a flat array of RGBA pixels, bottom row first, and converts it from and to
 * PNG, whose rows run the other way. The array holds exactly width times height pixels: the
 * constructor, Reinitialize and the whole-image SetPixels set its length, and the index arithmetic
 * elsewhere relies on it. Whole-image changes call Apply themselves, while SetPixel and the block
 * form of SetPixels leave that to the caller, so many small edits can share one call.
 */
#include "engine/render/texture.h"

#include <SDL.h>
#include <SDL_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstring>

#include "engine/log.h"

namespace engine {

// Negative sizes become 0. The array is sized from width_ and height_, so both must be declared
// before pixels_.
Texture2D::Texture2D(int width, int height)
    : width_(std::max(0, width)), height_(std::max(0, height)),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_)) {}

Texture2D::~Texture2D() = default;

std::shared_ptr<Texture2D> Texture2D::FromPixels(int width, int height, std::vector<Rgba32> pixels) {
  auto t = std::make_shared<Texture2D>(width, height);
  t->SetPixels(std::move(pixels));
  return t;
}

// Returns null after logging the reason when the bytes do not decode.
std::shared_ptr<Texture2D> Texture2D::FromPNG(const std::vector<uint8_t>& bytes, const std::string& name) {
  auto fail = [&](const char* why) -> std::shared_ptr<Texture2D> {
    platform_log::Write(LogLevel::Error, "texture \"" + name + "\" does not decode as an image (" +
                                             std::to_string(bytes.size()) + " bytes): " + why);
    return nullptr;
  };
  if (bytes.empty()) return fail("no data");
  // SDL reads the caller's bytes in place, so they must stay put until the stream is closed.
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  // PNG only: the image library's other readers (its SVG reader leaks on
  // every image) have no business decoding a bundle's textures.
  SDL_Surface* loaded = rw ? IMG_LoadPNG_RW(rw) : nullptr;
  if (rw) SDL_RWclose(rw);
  if (!loaded) return fail(IMG_GetError());
  // Brings any PNG colour type to four bytes per pixel in Rgba32's order, which the row copies
  // below depend on.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!rgba) return fail(SDL_GetError());
  auto t = std::make_shared<Texture2D>(rgba->w, rgba->h);
  t->name = name;
  std::vector<Rgba32> pixels(static_cast<size_t>(rgba->w) * static_cast<size_t>(rgba->h));
  SDL_LockSurface(rgba);
  // Copies row by row because the surface's pitch may be wider than w * 4. In an image of three
  // rows, file row 0 lands in row 2.
  for (int y = 0; y < rgba->h; ++y) {
    // Image files store the top row first; textures keep the bottom row first.
    const auto* row = static_cast<const uint8_t*>(rgba->pixels) + static_cast<ptrdiff_t>(y) * rgba->pitch;
    std::memcpy(&pixels[static_cast<size_t>(rgba->h - 1 - y) * static_cast<size_t>(rgba->w)], row,
                static_cast<size_t>(rgba->w) * 4);
  }
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  t->SetPixels(std::move(pixels));
  return t;
}

// Coordinates outside the image read the nearest edge pixel, and an empty texture gives a default
// pixel.
Rgba32 Texture2D::GetPixel(int x, int y) const {
  if (width_ == 0 || height_ == 0) return {};
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  return pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
}

void Texture2D::SetPixels(std::vector<Rgba32> pixels) {
  // A short list is padded with default pixels and a long one is cut, so the size always matches.
  pixels.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_));
  pixels_ = std::move(pixels);
  Apply();
}

void Texture2D::SetPixel(int x, int y, Rgba32 c) {
  // Writes outside the image are dropped, not moved to the edge as GetPixel does for reads.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] = c;
}

void Texture2D::SetPixels(int x, int y, int w, int h, const Rgba32* block) {
  // The part of the block inside the texture, clipped once, then row by row.
  const int col0 = std::max(0, -x), col1 = std::min(w, width_ - x);
  // With x = -2, w = 5 and a texture 4 wide, col0 is 2 and col1 is 5, so block columns 2 to 4 fill
  // texture columns 0 to 2. Rows work the same way.
  const int row0 = std::max(0, -y), row1 = std::min(h, height_ - y);
  if (col0 >= col1) return;
  for (int row = row0; row < row1; ++row)
    std::copy_n(block + static_cast<ptrdiff_t>(row) * w + col0, col1 - col0,
                pixels_.data() + static_cast<ptrdiff_t>(y + row) * width_ + (x + col0));
}

void Texture2D::Reinitialize(int width, int height) {
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), Rgba32{});
  Apply();
}

std::vector<uint8_t> Texture2D::EncodeToPNG() const { return EncodePNG(width_, height_, pixels_); }

// Returns an empty vector for a bad size, a channel count other than 3 or 4, too few pixels or a
// failed encode. Three channels drop the alpha.
std::vector<uint8_t> EncodePNG(int width, int height, const std::vector<Rgba32>& pixelsBottomUp, int channels) {
  std::vector<uint8_t> out;
  if (width <= 0 || height <= 0 || (channels != 3 && channels != 4) ||
      pixelsBottomUp.size() < static_cast<size_t>(width) * static_cast<size_t>(height))
    return out;
  // Image files store the top row first.
  const size_t w = static_cast<size_t>(width), c = static_cast<size_t>(channels);
  std::vector<uint8_t> topDown(w * static_cast<size_t>(height) * c);
  for (size_t y = 0; y < static_cast<size_t>(height); ++y) {
    const Rgba32* row = &pixelsBottomUp[(static_cast<size_t>(height) - 1 - y) * w];
    uint8_t* to = &topDown[y * w * c];
    for (size_t x = 0; x < w; ++x, to += c) {
      to[0] = row[x].r, to[1] = row[x].g, to[2] = row[x].b;
      if (c == 4) to[3] = row[x].a;
    }
  }
  // The encoder hands over its output through this callback, which reaches the vector by the
  // context pointer because a lambda with captures could not become a plain function pointer.
  auto sink = [](void* ctx, void* data, int size) {
    auto* v = static_cast<std::vector<uint8_t>*>(ctx);
    v->insert(v->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
  };
  if (!stbi_write_png_to_func(sink, &out, width, height, channels, topDown.data(), width * channels)) out.clear();
  return out;
}

}  // namespace engine
