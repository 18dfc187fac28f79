#pragma once
// A request for an address ("http://", "https://", "file://", "ftp://",
// "jar:file://"): the bytes are read by a web request of the engine's web
// service, whose worker thread does the transfer.
#include <memory>

#include "assets/asset_request.h"

namespace engine {
class WebRequest;
}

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
  void Finish();
  std::shared_ptr<engine::WebRequest> transfer_;
  std::string bytes_;
};

}  // namespace vesk
