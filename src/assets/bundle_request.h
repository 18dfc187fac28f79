#pragma once
#include <memory>
#include <string>

#include "assets/asset_bundle.h"
#include "assets/asset_request.h"

namespace vesk {

// A bundle loaded from its file (or from the packed file) before Load returns.
class BundleRequest : public AssetRequest {
 public:
  std::string assetBundleName;
  // The loaded bundle, kept in the asset slot.
  std::shared_ptr<AssetBundle> assetBundle() const { return std::dynamic_pointer_cast<AssetBundle>(asset); }

  void Load() override;
  // Unloads the bundle with every object loaded from it.
  void Unload() override;

 protected:
  void TakeBundle(std::shared_ptr<AssetBundle> bundle);
};

// A bundle opened on a worker thread; completes in a later frame.
class BundleRequestAsync : public BundleRequest {
 public:
  void Load() override;
  bool Update() override;
  float progress() const override;
  void LoadImmediate() override;
  void Unload() override;

 private:
  std::unique_ptr<BundleLoadOperation> operation_;
};

}  // namespace vesk
