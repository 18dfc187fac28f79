#pragma once
#include <memory>

#include "assets/bundle_request.h"
#include "assets/manifest.h"

namespace vesk {

// Loads the manifest bundle, reads the manifest out of it and builds the
// asset system's lookup tables.
class ManifestRequest : public AssetRequest {
 public:
  void Load() override;
  bool Update() override;
  float progress() const override;
  void LoadImmediate() override;
  void Unload() override;

 private:
  void ReadManifest();
  std::shared_ptr<BundleRequest> request_;
};

}  // namespace vesk
