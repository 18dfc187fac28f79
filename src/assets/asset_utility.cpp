/*
 * Takes one asset out of a bundle the caller already opened: text is copied into the caller's
 * string, a texture is returned as a shared asset.
 */
#include "assets/asset_utility.h"

namespace vesk {

bool AssetUtility::LoadBinText(std::string& bytes, const std::shared_ptr<AssetBundle>& bundle) {
  if (!bundle) return false;
  auto text = std::dynamic_pointer_cast<TextAsset>(bundle->mainAsset());
  if (!text && !bundle->GetAllAssetNames().empty())
    text = std::dynamic_pointer_cast<TextAsset>(bundle->LoadAsset(bundle->GetAllAssetNames().front(), kTextAssetType));
  // Copied out before the unload; when no text asset was found, the caller's string is left as it
  // was.
  if (text) bytes = text->bytes();
  bundle->Unload(true);
  return text != nullptr;
}

bool AssetUtility::LoadText(std::string& text, const std::shared_ptr<AssetBundle>& bundle) { return LoadBinText(text, bundle); }

std::shared_ptr<Asset> AssetUtility::LoadTexture(const std::shared_ptr<AssetBundle>& bundle) {
  if (!bundle || bundle->GetAllAssetNames().empty()) return nullptr;
  return bundle->LoadAsset(bundle->GetAllAssetNames().front(), "Texture2D");
}

}  // namespace vesk
