#pragma once
// Helpers scripts call for textures they hold.
#include <memory>

#include "engine/math.h"
#include "serialization/value_types.h"

namespace engine {
class Texture2D;
}

// A texture region drawn as one sprite: a rectangle in texture pixels and a
// pivot in units of the rectangle.
struct TextureSprite {
  std::shared_ptr<engine::Texture2D> texture;
  engine::RectF rect;
  engine::Vec2 pivot;
};

class AltasUtils {
 public:
  // The whole texture, pivot at its centre; null for a null texture.
  static std::shared_ptr<TextureSprite> CreateSpriteFromTexture(std::shared_ptr<engine::Texture2D> texture);
};
