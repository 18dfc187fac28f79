/*
 * Makes a sprite that covers a whole texture: one of 64 by 32 pixels gets the rectangle 0, 0, 64,
 * 32.
 */
#include "atlas/altas_utils.h"

#include "engine/render/texture.h"

std::shared_ptr<TextureSprite> AltasUtils::CreateSpriteFromTexture(std::shared_ptr<engine::Texture2D> texture) {
  if (!texture) return nullptr;
  auto sprite = std::make_shared<TextureSprite>();
  sprite->rect = {0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
  sprite->pivot = {0.5f, 0.5f};
  sprite->texture = std::move(texture);
  return sprite;
}
