#pragma once
// Asset types the atlas and UI loaders ask the asset system for: texture
// pages decoded from PNG ("Texture2D") and node templates ("GameObject").
#include <memory>
#include <string>

#include "assets/asset.h"
#include "assets/asset_request.h"
#include "engine/render/texture.h"
#include "engine/templates/node_template.h"

namespace atlas_assets {

inline constexpr const char* kTextureType = "Texture2D";
inline constexpr const char* kPrefabType = "GameObject";

class TextureAsset : public vesk::Asset {
 public:
  TextureAsset(std::string name, std::shared_ptr<engine::Texture2D> texture)
      : Asset(std::move(name)), texture(std::move(texture)) {}
  const char* type() const override { return kTextureType; }
  std::shared_ptr<engine::Texture2D> texture;
};

class PrefabAsset : public vesk::Asset {
 public:
  PrefabAsset(std::string name, std::shared_ptr<engine::NodeTemplate> nodeTemplate)
      : Asset(std::move(name)), nodeTemplate(std::move(nodeTemplate)) {}
  const char* type() const override { return kPrefabType; }
  std::shared_ptr<engine::NodeTemplate> nodeTemplate;
};

// Lets bundles give these types. Bytes that do not decode give no asset, so
// the request reports an error (the decoder logs the reason).
void RegisterLoaders();

// The texture or template a finished request holds, or null.
std::shared_ptr<engine::Texture2D> TextureOf(const vesk::AssetRequest* request);
std::shared_ptr<engine::NodeTemplate> PrefabOf(const vesk::AssetRequest* request);

}  // namespace atlas_assets
