/*
 * Registers decoders that turn bytes into texture and prefab assets, and gives back the typed
 * content of a finished request. RegisterLoaders has to run before such assets are asked for.
 */
#include "atlas/atlas_asset_types.h"

#include <vector>

namespace atlas_assets {

void RegisterLoaders() {
  // The name is passed to the decoder and also set on the texture, which the asset then shares.
  vesk::AssetLoaders::Register(kTextureType, [](const std::string& name, std::string bytes) -> std::shared_ptr<vesk::Asset> {
    auto texture = engine::Texture2D::FromPNG(std::vector<uint8_t>(bytes.begin(), bytes.end()), name);
    if (!texture) return nullptr;
    texture->name = name;
    return std::make_shared<TextureAsset>(name, std::move(texture));
  });
  vesk::AssetLoaders::Register(kPrefabType, [](const std::string& name, std::string bytes) -> std::shared_ptr<vesk::Asset> {
    auto nodeTemplate = engine::NodeTemplate::Parse(bytes, name);
    if (!nodeTemplate) return nullptr;
    return std::make_shared<PrefabAsset>(name, std::move(nodeTemplate));
  });
}

std::shared_ptr<engine::Texture2D> TextureOf(const vesk::AssetRequest* request) {
  // The cast gives null for a missing asset or one of another type, so callers need not check the
  // type first.
  auto* asset = request ? dynamic_cast<const TextureAsset*>(request->asset.get()) : nullptr;
  return asset ? asset->texture : nullptr;
}

std::shared_ptr<engine::NodeTemplate> PrefabOf(const vesk::AssetRequest* request) {
  auto* asset = request ? dynamic_cast<const PrefabAsset*>(request->asset.get()) : nullptr;
  return asset ? asset->nodeTemplate : nullptr;
}

}  // namespace atlas_assets
