/*
 * Loads an asset from an address in two ways: Load starts a transfer that Update polls until
 * Finish takes the bytes, while LoadImmediate blocks until the same transfer ends.
 */
#include "assets/web_asset_request.h"

#include "engine/web_request.h"

namespace vesk {

bool WebAssetRequest::IsWebAddress(const std::string& path) {
  for (const char* prefix : {"http://", "https://", "file://", "ftp://", "jar:file://"})
    if (path.rfind(prefix, 0) == 0) return true;
  return false;
}

WebAssetRequest::~WebAssetRequest() = default;

void WebAssetRequest::Load() {
  // A second call does nothing, which lets LoadImmediate take over a transfer that Load has
  // already started.
  if (transfer_ || isDone()) return;
  std::string url = name;
  // The platform's form of a packaged file inside an archive is read as a plain file.
  if (url.rfind("jar:file://", 0) == 0) url.erase(0, 4);
  transfer_ = engine::WebRequest::Get(url);
  transfer_->Send();
  loadState = LoadState::LoadAsset;
}

void WebAssetRequest::Finish() {
  error = transfer_->error();
  if (error.empty()) {
    const std::vector<uint8_t>& data = transfer_->data();
    bytes_.assign(data.begin(), data.end());
    asset = AssetLoaders::Make(name, assetType, bytes_);
    // Bytes that arrived but gave no asset count as a failure too.
    if (!asset) error = "asset == null";
  }
  transfer_.reset();
  loadState = LoadState::Loaded;
  Complete();
}

bool WebAssetRequest::Update() {
  if (!AssetRequest::Update()) return false;
  if (transfer_ && transfer_->isDone()) {
    Finish();
    return false;
  }
  return true;
}

void WebAssetRequest::LoadImmediate() {
  Load();
  if (!transfer_) return;
  // Blocks the calling thread, waiting again after each timeout until the transfer ends.
  while (!transfer_->Wait(60)) {
  }
  Finish();
}

void WebAssetRequest::Unload() {
  transfer_.reset();  // a transfer still in flight is aborted
  bytes_.clear();
  AssetRequest::Unload();
}

}  // namespace vesk
