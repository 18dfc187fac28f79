/*
 * Loads a bundle by the request's name, either within Load or through a BundleLoadOperation that
 * Update polls. Both ways finish in TakeBundle, which stores the result and completes the request.
 */
#include "assets/bundle_request.h"

#include "assets/assets.h"
#include "util/log_utils.h"

namespace vesk {

void BundleRequest::TakeBundle(std::shared_ptr<AssetBundle> bundle) {
  asset = std::move(bundle);
  // A null bundle still completes the request, with the error set.
  if (!asset) error = util::Fmt("unable to load assetBundle:{0}", name);
  loadState = LoadState::Loaded;
  Complete();
}

void BundleRequest::Load() {
  TakeBundle(AssetBundle::LoadFromFile(name, Assets::PackedFilePath()));
}

void BundleRequest::Unload() {
  if (auto bundle = assetBundle()) bundle->Unload(true);
  asset.reset();
  loadState = LoadState::Unload;
}

void BundleRequestAsync::Load() {
  // The operation stays after completion, so a repeated Load does nothing until Unload drops it.
  if (operation_) return;
  operation_ = std::make_unique<BundleLoadOperation>(name, Assets::PackedFilePath());
  loadState = LoadState::LoadAsset;
}

bool BundleRequestAsync::Update() {
  if (!BundleRequest::Update()) return false;
  if (loadState == LoadState::LoadAsset && operation_->isDone()) {
    TakeBundle(operation_->assetBundle());
    return false;
  }
  return true;
}

float BundleRequestAsync::progress() const {
  if (isDone()) return 1;
  if (loadState == LoadState::Init) return 0;
  return operation_ ? operation_->progress() : 1;
}

void BundleRequestAsync::LoadImmediate() {
  // Starts the operation if Load was not called yet, so operation_ is set below for a request that
  // is not done.
  Load();
  if (isDone()) return;
  auto bundle = operation_->assetBundle();
  if (bundle) LogUtils::LogWarning("LoadImmediate:{0}", bundle->name());
  TakeBundle(std::move(bundle));
}

void BundleRequestAsync::Unload() {
  operation_.reset();
  loadState = LoadState::Unload;
  BundleRequest::Unload();
}

}  // namespace vesk
