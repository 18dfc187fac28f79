#pragma once
// A sprite: a region of a texture with a nine-slice border and a pivot.
#include <memory>
#include <string>

#include "engine/math.h"
#include "engine/render/rect.h"

namespace engine {
class Texture2D;
}

namespace engine::ui {

struct Sprite {
  std::string name;
  std::shared_ptr<Texture2D> texture;
  Rect rect;                 // texture pixels, origin bottom-left
  Vec2 pivot{0.5f, 0.5f};    // in units of the rectangle
  float border[4] = {0, 0, 0, 0};  // left, bottom, right, top, in pixels
  float pixelsPerUnit = 100;

  bool hasBorder() const { return border[0] > 0 || border[1] > 0 || border[2] > 0 || border[3] > 0; }
  // The whole texture as one sprite; null for a null texture.
  static std::shared_ptr<Sprite> FromTexture(std::shared_ptr<Texture2D> texture, std::string name = "");
};

}  // namespace engine::ui
