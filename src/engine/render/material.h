#pragma once
// Materials: a shader chosen by name plus the named values it reads.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/math.h"

namespace engine {

class Texture2D;
class Shader;

class Material {
 public:
  // An unknown shader name leaves the material drawing nothing, with a log line.
  explicit Material(const std::string& shaderName);

  std::string name;
  const Shader* shader() const { return shader_; }
  const std::string& shaderName() const { return shaderName_; }
  void SetShader(const std::string& shaderName);

  void SetTexture(const std::string& key, std::shared_ptr<Texture2D> texture);
  std::shared_ptr<Texture2D> GetTexture(const std::string& key) const;
  bool HasTexture(const std::string& key) const { return GetTexture(key) != nullptr; }
  // "_MainTex".
  std::shared_ptr<Texture2D> mainTexture() const { return GetTexture("_MainTex"); }
  void SetMainTexture(std::shared_ptr<Texture2D> t) { SetTexture("_MainTex", std::move(t)); }
  Vec2 mainTextureOffset{0, 0};
  Vec2 mainTextureScale{1, 1};

  void SetFloat(const std::string& key, float value) { floats_[key] = value; }
  // `fallback` when the float was never set.
  float GetFloat(const std::string& key, float fallback = 0) const;
  bool HasFloat(const std::string& key) const { return floats_.count(key) > 0; }

  void SetColor(const std::string& key, ColorF value) { colors_[key] = value; }
  ColorF GetColor(const std::string& key, ColorF fallback = {1, 1, 1, 1}) const;
  // "_Color".
  ColorF color() const { return GetColor("_Color"); }
  void SetColor(ColorF c) { SetColor("_Color", c); }

  void EnableKeyword(const std::string& keyword) { keywords_.insert(keyword); }
  void DisableKeyword(const std::string& keyword) { keywords_.erase(keyword); }
  bool IsKeywordEnabled(const std::string& keyword) const { return keywords_.count(keyword) > 0; }

  // Draw order among materials, as the shader suggests unless set.
  int renderQueue = 3000;

  // A texture a shader derives from this material's textures, kept until
  // either source changes.
  struct DerivedTexture {
    std::weak_ptr<Texture2D> a, b;
    uint64_t versionA = 0, versionB = 0;
    std::shared_ptr<Texture2D> result;
  };
  DerivedTexture& derivedTexture() const { return derived_; }

 private:
  std::string shaderName_;
  const Shader* shader_ = nullptr;
  std::map<std::string, std::shared_ptr<Texture2D>> textures_;
  std::map<std::string, float> floats_;
  std::map<std::string, ColorF> colors_;
  std::set<std::string> keywords_;
  mutable DerivedTexture derived_;
};

}  // namespace engine
