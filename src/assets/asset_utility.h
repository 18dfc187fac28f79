#pragma once
// Helpers for callers that hold a raw bundle.
#include <memory>
#include <string>

#include "assets/asset_bundle.h"

namespace vesk {

class AssetUtility {
 public:
  // The bundle's main asset if it is a text asset, else its first listed
  // asset as one. The bundle is unloaded (with its objects) either way.
  static bool LoadBinText(std::string& bytes, const std::shared_ptr<AssetBundle>& bundle);
  static bool LoadText(std::string& text, const std::shared_ptr<AssetBundle>& bundle);
  // The first listed asset as a texture; the bundle stays loaded.
  static std::shared_ptr<Asset> LoadTexture(const std::shared_ptr<AssetBundle>& bundle);
};

}  // namespace vesk
