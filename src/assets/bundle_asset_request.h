#pragma once
#include <memory>
#include <string>
#include <vector>

#include "assets/bundle_request.h"

namespace vesk {

// An asset of a bundle named by the manifest; the bundle and its
// dependencies are loaded before Load returns.
class BundleAssetRequest : public AssetRequest {
 public:
  explicit BundleAssetRequest(std::string bundle) : assetBundleName(std::move(bundle)) {}

  std::string assetBundleName;
  std::shared_ptr<BundleRequest> BundleRequest_;  // the request of `assetBundleName`
  std::vector<std::shared_ptr<BundleRequest>> children;  // its dependency bundles

  void Load() override;
  void Unload() override;

 protected:
  // Loads the asset out of the loaded bundle, then completes.
  void LoadFromBundle();
};

// The same, with the bundles opened asynchronously; completes once the bundle
// and every dependency have arrived.
class BundleAssetAsyncRequest : public BundleAssetRequest {
 public:
  using BundleAssetRequest::BundleAssetRequest;
  void Load() override;
  bool Update() override;
  float progress() const override;
  void LoadImmediate() override;
};

}  // namespace vesk
