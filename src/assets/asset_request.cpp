/*
 * Fills a request at once from the load delegate and marks it loaded even on failure, with the
 * error set.
 */
#include "assets/asset_request.h"

#include "assets/assets.h"

namespace vesk {

const std::string& AssetRequest::bytes() const {
  static const std::string kEmpty;
  auto* t = dynamic_cast<const TextAsset*>(asset.get());
  return t ? t->bytes() : kEmpty;
}

void AssetRequest::Complete() {
  // Cleared before the call, so a callback that ends up in Complete again finds nothing to run.
  Completed run = std::move(completed);
  completed = nullptr;
  if (run) run(this);
}

void AssetRequest::Load() {
  if (Assets::loadDelegate) asset = Assets::loadDelegate(name, assetType);
  if (!asset) error = "asset == null";
  loadState = LoadState::Loaded;
  Complete();
}

void AssetRequest::Unload() {
  asset.reset();
  loadState = LoadState::Unload;
}

}  // namespace vesk
