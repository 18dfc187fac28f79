#pragma once
// The downloader's worker thread over one libcurl multi handle. Everything the
// main thread reads is copied out under the worker's lock by Poll.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vesk {

struct DownloadJob {
  std::string url;
  std::string tempPath;
  std::string savePath;
  std::string hash;
  int64_t len = 0;
};

struct DownloadOptions {
  int maxTransfers = 3;
  bool verifyHash = true;
  double retryDelayMin = 0.5;
  double retryDelayMax = 10;
  long connectTimeoutSeconds = 15;  // to reach the server
  long stallTimeoutSeconds = 30;    // without a byte before a transfer is cut and continued later
};

struct DownloadProgress {
  int64_t received = 0;  // bytes fetched since the start, less any thrown away
  int64_t total = 0;     // bytes that were missing at the start
  bool finished = false; // every file arrived and passed its checks
  bool diskFull = false; // the worker paused itself; reported once
  std::string diskFullPath;
};

class DownloadWorker {
 public:
  DownloadWorker(std::vector<DownloadJob> jobs, DownloadOptions options);
  ~DownloadWorker();
  DownloadWorker(const DownloadWorker&) = delete;
  DownloadWorker& operator=(const DownloadWorker&) = delete;

  void Pause();
  void Resume();
  DownloadProgress Poll();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vesk
