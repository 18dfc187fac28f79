#pragma once
// Resumable multi-file download. Files are fetched by a worker thread (at most
// `maxDownloads` at once), each into a temporary file named by its hash in the
// folder of its save path, continued with a Range request when one is already
// there, checked for length and CRC-32 and then moved into place. A file that
// fails is fetched again after a pause that grows with each failure; the owner
// sees only progress, the final onFinished, and onDiskFull when the disk
// refuses the bytes (the downloader then stops until Restart).
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"

namespace vesk {

class DownloadWorker;

class Downloader : public engine::Behaviour {
 public:
  struct Download {
    std::string url;
    std::string name;
    std::string savePath;
    std::string hash;
    int64_t len = 0;
    std::string tempPath;  // folder of savePath + "/" + hash
  };

  int maxDownloads = 3;
  bool verifyHash = true;
  float sampleTime = 0.5f;
  // Pause before fetching a failed file again: doubles from the first value up to the second.
  double retryDelayMin = 0.5;
  double retryDelayMax = 10;
  // Seconds to reach the server, and without a byte before a transfer is cut
  // and continued later; the settings "downloadConnectTimeout" and
  // "downloadStallTimeout" (15 and 30 by default).
  int connectTimeout = 15;
  int stallTimeout = 30;

  std::function<void(int64_t received, int64_t total, int64_t bytesPerSecond)> onUpdate;
  std::function<void()> onFinished;
  // The path whose write failed for lack of space or over the file size limit.
  std::function<void(const std::string& path)> onDiskFull;

  Downloader();
  ~Downloader() override;
  const char* TypeName() const override { return "vesk.Downloader"; }

  void AddDownload(const std::string& url, const std::string& filename, const std::string& savePath, const std::string& hash,
                   int64_t len);
  // Bytes still to fetch for all queued files.
  int64_t size() const { return size_; }
  const std::vector<Download>& downloads() const { return downloads_; }
  bool isDownloading() const { return worker_ != nullptr && !stopped_; }

  // Deletes temporary files of hashes no longer queued, then starts fetching.
  void StartDownload();
  // Halts every transfer and keeps what was received.
  void Stop();
  // Continues after Stop (or after a full disk was reported).
  void Restart();
  // Forgets every queued file.
  void Clear();

  static std::string GetDisplaySize(int64_t bytes);
  static std::string GetDisplaySpeed(double bytesPerSecond);

  void Update() override;
  void OnDestroy() override;

 private:
  void DeleteStaleTemporaryFiles() const;

  std::vector<Download> downloads_;
  int64_t size_ = 0;
  std::unique_ptr<DownloadWorker> worker_;
  bool stopped_ = false;
  bool finished_ = false;
  std::chrono::steady_clock::time_point lastSample_;
  int64_t lastReceived_ = 0;
};

}  // namespace vesk
