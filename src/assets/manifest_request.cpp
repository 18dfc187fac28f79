/*
 * Drives the manifest load from Init through LoadAssetBundle to Loaded. Load starts the bundle
 * request, then either Update notices it is done or LoadImmediate forces it, and both end in
 * ReadManifest. Failures also end in Loaded with `error` set, so callers must check it.
 */
#include "assets/manifest_request.h"

#include "assets/assets.h"
#include "util/log_utils.h"

namespace vesk {

void ManifestRequest::Load() {
  if (loadState != LoadState::Init) return;
  // Outside runtime mode no bundle is requested and the request completes without an error.
  if (!Assets::runtimeMode) {
    loadState = LoadState::Loaded;
    Complete();
    return;
  }
  request_ = Assets::LoadBundleAsync(Assets::ManifestBundleName());
  if (!request_) {
    error = "request == null";
    loadState = LoadState::Loaded;
    Complete();
    return;
  }
  loadState = LoadState::LoadAssetBundle;
}

// Needs a non-null request_ that has finished loading.
void ManifestRequest::ReadManifest() {
  auto bundle = request_->assetBundle();
  if (!bundle) {
    error = "assetBundle == null";
  } else {
    auto text = std::dynamic_pointer_cast<TextAsset>(bundle->LoadAsset(Assets::ManifestAsset, kTextAssetType));
    std::string why;
    auto manifest = text ? Manifest::FromJson(text->text(), &why) : nullptr;
    if (!manifest) {
      if (text) LogUtils::LogError("{0}: {1}", Assets::ManifestAsset, why);
      error = "manifest == null";
    } else {
      Assets::OnManifestLoaded(std::move(manifest));
    }
  }
  loadState = LoadState::Loaded;
  Complete();
}

// Returns true while there is more to wait for.
bool ManifestRequest::Update() {
  if (!AssetRequest::Update()) return false;
  if (loadState == LoadState::LoadAssetBundle && request_->isDone()) {
    ReadManifest();
    return false;
  }
  return true;
}

float ManifestRequest::progress() const {
  if (isDone()) return 1;
  return request_ ? request_->progress() : 0;
}

void ManifestRequest::LoadImmediate() {
  Load();
  // Also covers the paths where Load completed without a request, which would leave request_ null
  // below.
  if (isDone()) return;
  request_->LoadImmediate();
  ReadManifest();
}

void ManifestRequest::Unload() {
  if (request_) {
    request_->Release();
    request_.reset();
  }
  AssetRequest::Unload();
}

}  // namespace vesk
