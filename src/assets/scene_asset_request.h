#pragma once
#include <memory>
#include <string>

#include "assets/bundle_request.h"

namespace vesk {

enum class LoadSceneMode { Single = 0, Additive = 1 };

// A scene asset (a named node template) out of its bundle. In single mode
// the current scene is replaced: every root that does not survive scene loads
// is destroyed at the end of the frame.
class SceneAssetRequest : public AssetRequest {
 public:
  SceneAssetRequest(std::string bundle, LoadSceneMode mode) : assetBundleName(std::move(bundle)), loadSceneMode_(mode) {}

  std::string assetBundleName;
  LoadSceneMode loadSceneMode() const { return loadSceneMode_; }

  void Load() override;
  bool Update() override;
  float progress() const override;
  void Unload() override;

 private:
  LoadSceneMode loadSceneMode_;
  std::shared_ptr<BundleRequest> bundle_;
};

}  // namespace vesk
