#pragma once
// Ties an asset request to a scene object: when the object is destroyed the
// request is released once.
#include <memory>

#include "assets/asset_request.h"
#include "engine/component.h"

namespace vesk {

class RefCounter : public engine::Behaviour {
 public:
  const char* TypeName() const override { return "RefCounter"; }
  void SetAsset(std::shared_ptr<AssetRequest> request) { _assetRequest = std::move(request); }
  void OnDestroy() override;

 private:
  std::shared_ptr<AssetRequest> _assetRequest;
};

}  // namespace vesk
