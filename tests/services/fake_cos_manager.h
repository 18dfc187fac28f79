/*
 * Managers built by Factory all append to one shared FakeCosRecord, under its lock: their end
 * point on construction, then credentials and transfers as they are asked for. No bytes move and
 * no listener is called here; a test fetches a FakeTransfer with At and notifies its listener
 * itself.
 */
#pragma once
// A scripted cloud store: it records each started transfer, and the test
// decides when and how each one ends, from whatever thread it likes. The
// record outlives the managers, which the save helper drops after a batch.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "services/cos_manager.h"

struct FakeTransfer {
  bool upload = false;
  std::string bucket, remotePath, localPath, fileName;
  std::shared_ptr<ITransferListener> listener;
};

struct FakeCosRecord {
  std::mutex lock;
  std::vector<std::string> endPoints;
  std::vector<std::string> credentials;  // "<id>|<key>|<token>|<expiry>|<start>"
  std::vector<FakeTransfer> transfers;

  // Returns a copy, so the caller can use the listener with the lock released, and a later
  // push_back that reallocates the vector can't pull the entry away. An index not recorded yet
  // makes at() throw std::out_of_range.
  FakeTransfer At(size_t i) {
    std::lock_guard<std::mutex> guard(lock);
    return transfers.at(i);
  }
  size_t size() {
    std::lock_guard<std::mutex> guard(lock);
    return transfers.size();
  }
};

class FakeCosManager final : public ICosManager {
 public:
  FakeCosManager(std::shared_ptr<FakeCosRecord> record, std::string endPoint) : record_(std::move(record)) {
    std::lock_guard<std::mutex> guard(record_->lock);
    record_->endPoints.push_back(std::move(endPoint));
  }
  static CosManagerFactory Factory(std::shared_ptr<FakeCosRecord> record) {
    // The lambda holds its own shared_ptr, so the record lives at least as long as the factory.
    return [record](const std::string& endPoint) { return std::make_unique<FakeCosManager>(record, endPoint); };
  }

  void CreateCosService(const std::string& id, const std::string& key, const std::string& token, int64_t expiredTime,
                        int64_t startTime) override {
    std::lock_guard<std::mutex> guard(record_->lock);
    record_->credentials.push_back(id + "|" + key + "|" + token + "|" + std::to_string(expiredTime) + "|" +
                                   std::to_string(startTime));
  }
  void StartDownload(const std::string& bucket, const std::string& remotePath, const std::string& localFolder,
                     const std::string& localFileName, std::shared_ptr<ITransferListener> listener) override {
    std::lock_guard<std::mutex> guard(record_->lock);
    // Folder "/tmp/x" and name "a" are recorded as localPath "/tmp/x/a" and fileName "a".
    record_->transfers.push_back(
        {false, bucket, remotePath, localFolder + "/" + localFileName, localFileName, std::move(listener)});
  }
  void StartUpload(const std::string& bucket, const std::string& remotePath, const std::string& localFullPath,
                   std::shared_ptr<ITransferListener> listener) override {
    std::lock_guard<std::mutex> guard(record_->lock);
    // An upload is given one full path, so localPath and fileName both hold it.
    record_->transfers.push_back({true, bucket, remotePath, localFullPath, localFullPath, std::move(listener)});
  }

 private:
  std::shared_ptr<FakeCosRecord> record_;
};
