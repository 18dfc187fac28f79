/*
 * Loads the bundle, then takes the scene's template from it in Update.
 */
#include "assets/scene_asset_request.h"

#include "assets/assets.h"
#include "assets/file_hash.h"
#include "engine/player.h"

namespace vesk {

void SceneAssetRequest::Load() {
  if (loadState != LoadState::Init) return;
  assetType = kSceneType;
  bundle_ = Assets::LoadBundleAsync(assetBundleName);
  loadState = LoadState::LoadAssetBundle;
}

bool SceneAssetRequest::Update() {
  if (!AssetRequest::Update()) return false;
  if (bundle_ && !bundle_->isDone()) return true;
  // A bundle without the scene leaves asset null, reported as an error below.
  if (bundle_)
    if (auto bundle = bundle_->assetBundle()) asset = bundle->LoadAsset(FileNamePart(name), kSceneType);
  if (!asset) {
    error = "asset == null";
  } else if (loadSceneMode_ == LoadSceneMode::Single) {
    if (auto* player = engine::Player::Current()) player->world().LoadScene();
  }
  // Failure ends in Loaded too; only error tells them apart.
  loadState = LoadState::Loaded;
  Complete();
  return false;
}

float SceneAssetRequest::progress() const {
  if (isDone()) return 1;
  // A half-loaded bundle shows 0.45; 1 is kept for a finished request.
  return bundle_ ? bundle_->progress() * 0.9f : 0;
}

void SceneAssetRequest::Unload() {
  if (bundle_) {
    // Resetting after the release keeps a second Unload from releasing twice.
    bundle_->Release();
    bundle_.reset();
  }
  AssetRequest::Unload();
}

}  // namespace vesk
