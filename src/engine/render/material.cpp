/*
 * Binds a material to a shader by name and keeps its values in maps by key. Lookups never insert,
 * so asking for a missing key leaves the material unchanged.
 */
#include "engine/render/material.h"

#include "engine/log.h"
#include "engine/render/shader.h"

namespace engine {

Material::Material(const std::string& shaderName) { SetShader(shaderName); }

void Material::SetShader(const std::string& shaderName) {
  shaderName_ = shaderName;
  // A found shader overwrites renderQueue, so a custom queue has to be set after this call. A
  // failed lookup keeps the old queue but leaves shader_ null.
  shader_ = Shader::Find(shaderName);
  if (!shader_) platform_log::Write(LogLevel::Error, "material: no shader named \"" + shaderName + "\"");
  else renderQueue = shader_->renderQueue;
}

void Material::SetTexture(const std::string& key, std::shared_ptr<Texture2D> texture) {
  if (texture) textures_[key] = std::move(texture);
  else textures_.erase(key);
}

std::shared_ptr<Texture2D> Material::GetTexture(const std::string& key) const {
  auto it = textures_.find(key);
  return it == textures_.end() ? nullptr : it->second;
}

float Material::GetFloat(const std::string& key, float fallback) const {
  auto it = floats_.find(key);
  return it == floats_.end() ? fallback : it->second;
}

ColorF Material::GetColor(const std::string& key, ColorF fallback) const {
  auto it = colors_.find(key);
  return it == colors_.end() ? fallback : it->second;
}

}  // namespace engine
