#include "assets/bundle_asset_request.h"

#include "assets/assets.h"
#include "assets/file_hash.h"

namespace vesk {

void BundleAssetRequest::LoadFromBundle() {
  if (BundleRequest_)
    if (auto bundle = BundleRequest_->assetBundle()) asset = bundle->LoadAsset(FileNamePart(name), assetType);
  if (!asset) error = "asset == null";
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
    BundleRequest_->Release();
    BundleRequest_.reset();
  }
  for (auto& child : children) child->Release();
  children.clear();
  asset.reset();
  loadState = LoadState::Unload;
}

void BundleAssetAsyncRequest::Load() {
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
