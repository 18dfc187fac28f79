#pragma once
// A request for an address ("http://", "https://", "file://", "ftp://",
// "jar:file://"): the bytes are read by a transfer on a worker thread.
#include <future>

#include "assets/asset_request.h"

namespace vesk {

class WebAssetRequest : public AssetRequest {
 public:
  static bool IsWebAddress(const std::string& path);
  ~WebAssetRequest() override;
  const std::string& bytes() const override { return bytes_; }
  void Load() override;
  bool Update() override;
  void LoadImmediate() override;
  void Unload() override;

 private:
  struct Result {
    std::string bytes;
    std::string error;
  };
  static Result Fetch(std::string url);
  void Finish();
  std::future<Result> pending_;
  std::string bytes_;
};

}  // namespace vesk
