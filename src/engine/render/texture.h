#pragma once
// Textures: RGBA pixels in memory, uploaded to the render device when drawn.
// Rows are stored bottom row first, so texture coordinate v grows upward.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math.h"

namespace engine {

enum class FilterMode { Point, Bilinear };
enum class TextureWrapMode { Clamp, Repeat };

struct GpuTexture;  // the device's copy, private to the render device

class Texture2D {
 public:
  Texture2D(int width, int height);
  ~Texture2D();
  Texture2D(const Texture2D&) = delete;
  Texture2D& operator=(const Texture2D&) = delete;

  // Decodes PNG (or any format SDL_image reads) bytes; null and a log line
  // naming `name` when they do not decode.
  static std::shared_ptr<Texture2D> FromPNG(const std::vector<uint8_t>& bytes, const std::string& name = "");
  static std::shared_ptr<Texture2D> FromPixels(int width, int height, std::vector<Rgba32> pixels);

  std::string name;
  FilterMode filterMode = FilterMode::Bilinear;
  TextureWrapMode wrapMode = TextureWrapMode::Clamp;

  int width() const { return width_; }
  int height() const { return height_; }
  // Bottom row first, width * height entries.
  const std::vector<Rgba32>& GetPixels() const { return pixels_; }
  Rgba32 GetPixel(int x, int y) const;
  void SetPixels(std::vector<Rgba32> pixels);
  void SetPixel(int x, int y, Rgba32 c);
  // Copies a block of pixels (bottom row first) into the texture at x, y.
  void SetPixels(int x, int y, int w, int h, const Rgba32* block);
  // Resizes to width x height, all pixels cleared.
  void Reinitialize(int width, int height);
  // Marks the pixels as changed so the device copy is refreshed at the next draw.
  void Apply() { ++version_; }
  uint64_t version() const { return version_; }

  // PNG bytes of the pixels; empty when encoding fails.
  std::vector<uint8_t> EncodeToPNG() const;

  // The render device keeps its copy here (see render_device.cpp).
  std::unique_ptr<GpuTexture, void (*)(GpuTexture*)> gpu{nullptr, nullptr};

 private:
  int width_;
  int height_;
  std::vector<Rgba32> pixels_;
  uint64_t version_ = 1;
};

// PNG bytes of RGBA pixels given bottom row first; empty on failure. With 3
// channels the alpha is left out (an RGB picture).
std::vector<uint8_t> EncodePNG(int width, int height, const std::vector<Rgba32>& pixelsBottomUp, int channels = 4);

}  // namespace engine
