/*
 * Gets one asset out of a bundle after requesting that bundle and its dependencies. The blocking
 * request loads them in Load; the asynchronous one starts them in Load and lets Update wait for
 * them. Both end in LoadFromBundle, which completes the request whether or not the asset was
 * found. The bundle requests are held until Unload releases them.
 */
#include "assets/bundle_asset_request.h"

#include "assets/assets.h"
#include "assets/asset_bundle.h"
#include "assets/file_hash.h"
#include "util/log_utils.h"

namespace vesk {

void BundleAssetRequest::LoadFromBundle() {
  std::shared_ptr<AssetBundle> bundle = BundleRequest_ ? BundleRequest_->assetBundle() : nullptr;
  if (bundle) asset = bundle->LoadAsset(FileNamePart(name), assetType);
  if (!asset) {
    error = "asset == null";
    // The request's error is the fixed text scripts compare; the log says which and why.
    std::string why = !bundle ? "its bundle " + assetBundleName + " did not load"
                              : AssetLoaders::WhyNot(*bundle, FileNamePart(name), assetType);
    LogUtils::LogError("asset {0} (type \"{1}\") not loaded: {2}", name, assetType, why);
  }
  // A failed load also ends as Loaded, so waiting callers are woken and must look at `error` or a
  // null asset.
  loadState = LoadState::Loaded;
  Complete();
}

void BundleAssetRequest::Load() {
  BundleRequest_ = Assets::LoadBundle(assetBundleName);
  for (const std::string& dep : Assets::GetAllDependencies(assetBundleName))
    if (auto child = Assets::LoadBundle(dep)) children.push_back(std::move(child));
  LoadFromBundle();
}

void BundleAssetRequest::Unload() {
  if (BundleRequest_) {
    // Bundles are released rather than unloaded, as other requests may still be using them.
    BundleRequest_->Release();
    BundleRequest_.reset();
  }
  for (auto& child : children) child->Release();
  children.clear();
  asset.reset();
  loadState = LoadState::Unload;
}

void BundleAssetAsyncRequest::Load() {
  // LoadImmediate calls Load again on a request that may be under way; without this test the
  // bundles would be requested twice.
  if (loadState != LoadState::Init) return;
  BundleRequest_ = Assets::LoadBundleAsync(assetBundleName);
  for (const std::string& dep : Assets::GetAllDependencies(assetBundleName))
    if (auto child = Assets::LoadBundleAsync(dep)) children.push_back(std::move(child));
  loadState = LoadState::LoadAssetBundle;
}

bool BundleAssetAsyncRequest::Update() {
  if (!AssetRequest::Update()) return false;
  if (BundleRequest_ && !BundleRequest_->isDone()) return true;
  for (auto& child : children)
    if (!child->isDone()) return true;
  LoadFromBundle();
  return false;
}

float BundleAssetAsyncRequest::progress() const {
  if (isDone()) return 1;
  float sum = BundleRequest_ ? BundleRequest_->progress() : 1;
  for (auto& child : children) sum += child->progress();
  // The bundle and its dependencies weigh the same: a bundle at 0.5 with one dependency at 1 gives
  // 0.75.
  return sum / static_cast<float>(children.size() + 1);
}

void BundleAssetAsyncRequest::LoadImmediate() {
  Load();
  if (isDone()) return;
  if (BundleRequest_) BundleRequest_->LoadImmediate();
  for (auto& child : children) child->LoadImmediate();
  LoadFromBundle();
}

}  // namespace vesk
