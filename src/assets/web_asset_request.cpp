#include "assets/web_asset_request.h"

#include <curl/curl.h>

#include "assets/curl_init.h"

namespace vesk {

namespace {

size_t Append(char* data, size_t size, size_t n, void* user) {
  static_cast<std::string*>(user)->append(data, size * n);
  return size * n;
}

}  // namespace

WebAssetRequest::Result WebAssetRequest::Fetch(std::string url) {
  Result r;
  // The platform's form of a packaged file inside an archive is read as a plain file.
  if (url.rfind("jar:file://", 0) == 0) url.erase(0, 4);
  EnsureCurlGlobalInit();
  CURL* h = curl_easy_init();
  char message[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Append);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &r.bytes);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, message);
  curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  CURLcode code = curl_easy_perform(h);
  curl_easy_cleanup(h);
  if (code != CURLE_OK) {
    r.error = message[0] ? message : curl_easy_strerror(code);
    r.bytes.clear();
  }
  return r;
}

bool WebAssetRequest::IsWebAddress(const std::string& path) {
  for (const char* prefix : {"http://", "https://", "file://", "ftp://", "jar:file://"})
    if (path.rfind(prefix, 0) == 0) return true;
  return false;
}

WebAssetRequest::~WebAssetRequest() = default;

void WebAssetRequest::Load() {
  if (pending_.valid() || isDone()) return;
  pending_ = std::async(std::launch::async, &WebAssetRequest::Fetch, name);
  loadState = LoadState::LoadAsset;
}

void WebAssetRequest::Finish() {
  Result r = pending_.get();
  bytes_ = std::move(r.bytes);
  error = std::move(r.error);
  if (error.empty()) asset = AssetLoaders::Make(name, assetType, bytes_);
  if (error.empty() && !asset) error = "asset == null";
  loadState = LoadState::Loaded;
  Complete();
}

bool WebAssetRequest::Update() {
  if (!AssetRequest::Update()) return false;
  if (pending_.valid() && pending_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
    Finish();
    return false;
  }
  return true;
}

void WebAssetRequest::LoadImmediate() {
  Load();
  if (pending_.valid()) Finish();
}

void WebAssetRequest::Unload() {
  if (pending_.valid()) pending_.wait();
  pending_ = {};
  bytes_.clear();
  AssetRequest::Unload();
}

}  // namespace vesk
