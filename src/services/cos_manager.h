#pragma once
// The cloud object store as the save helper drives it: one manager per
// transfer batch, prepared with temporary credentials, then one download or
// upload per file. Each started transfer ends with exactly one listener call,
// on any thread. On a phone the app's own platform-side class does the work;
// on the desktop it is DesktopCosManager.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class ITransferListener {
 public:
  virtual ~ITransferListener() = default;
  virtual void OnSuccess(const std::string& fileName) = 0;
  virtual void OnError(const std::string& fileName, const std::string& message) = 0;
};

class ICosManager {
 public:
  virtual ~ICosManager() = default;
  // Called once per batch, before any transfer.
  virtual void CreateCosService(const std::string& secretId, const std::string& secretKey,
                                const std::string& sessionToken, int64_t expiredTime, int64_t startTime) = 0;
  // Stores the object as localFolder + "/" + localFileName.
  virtual void StartDownload(const std::string& bucket, const std::string& remotePath, const std::string& localFolder,
                             const std::string& localFileName, std::shared_ptr<ITransferListener> listener) = 0;
  virtual void StartUpload(const std::string& bucket, const std::string& remotePath, const std::string& localFullPath,
                           std::shared_ptr<ITransferListener> listener) = 0;
};

// Makes the manager of a batch for the service end point.
using CosManagerFactory = std::function<std::unique_ptr<ICosManager>(const std::string& endPoint)>;
