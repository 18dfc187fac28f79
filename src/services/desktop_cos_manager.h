#pragma once
// The desktop cloud store: HTTP PUT and GET of <end point>/<bucket>/<remote
// path> as requests of the engine's web service, whose worker thread reports
// completions, so they arrive on another thread exactly as on a phone. Requests carry the secret id and session token
// as headers and a signature made with the secret key; the key itself never
// leaves the process and no credential is ever logged.
#include <memory>

#include "services/cos_manager.h"

class DesktopCosManager final : public ICosManager {
 public:
  explicit DesktopCosManager(std::string endPoint);
  // Ends unfinished transfers (their listeners hear an error) and the thread.
  ~DesktopCosManager() override;

  void CreateCosService(const std::string& secretId, const std::string& secretKey, const std::string& sessionToken,
                        int64_t expiredTime, int64_t startTime) override;
  void StartDownload(const std::string& bucket, const std::string& remotePath, const std::string& localFolder,
                     const std::string& localFileName, std::shared_ptr<ITransferListener> listener) override;
  void StartUpload(const std::string& bucket, const std::string& remotePath, const std::string& localFullPath,
                   std::shared_ptr<ITransferListener> listener) override;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// The text signed for a request: method, escaped resource path and the
// validity window, one per line. The signature is hex HMAC-SHA256 with the
// secret key (exposed so a server, or a test, can check it).
std::string CosSignature(const std::string& secretKey, const std::string& method, const std::string& resourcePath,
                         int64_t startTime, int64_t expiredTime);
