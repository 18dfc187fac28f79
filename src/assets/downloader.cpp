/*
 * Queues files, hands them to a worker and turns its progress into callbacks. AddDownload records
 * each file and adds up the missing bytes, StartDownload copies the queue into jobs for a new
 * worker, and Update polls that worker and calls the owner back from its own thread. The worker
 * pointer together with the stopped and finished flags holds the state, so Stop and Restart keep
 * the worker while Clear and a finished run drop it.
 */
#include "assets/downloader.h"

#include <cstdio>
#include <filesystem>
#include <set>

#include "app/app_settings.h"
#include "assets/download_worker.h"
#include "assets/file_hash.h"

namespace vesk {

namespace fs = std::filesystem;

namespace {

// Guards the cleanup: temporary files are named by an eight-digit hex hash, so a file with another
// kind of name in the same folder is left alone.
bool LooksLikeHash(const std::string& name) {
  if (name.size() != 8) return false;
  for (char c : name)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
  return true;
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string TwoDecimals(double v, const char* unit) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f%s", v, unit);
  return buf;
}

}  // namespace

// The settings only seed these two fields. An owner may still change them until StartDownload
// copies them into the worker's options.
Downloader::Downloader()
    : connectTimeout(AppSettings::GetInt("downloadConnectTimeout", 15)),
      stallTimeout(AppSettings::GetInt("downloadStallTimeout", 30)) {}
Downloader::~Downloader() = default;

void Downloader::AddDownload(const std::string& url, const std::string& filename, const std::string& savePath,
                             const std::string& hash, int64_t len) {
  Download d{url, filename, savePath, hash, len, {}};
  fs::path folder = fs::path(savePath).parent_path();
  d.tempPath = (folder / hash).string();
  std::error_code ec;
  auto held = fs::file_size(d.tempPath, ec);
  // With len 1000 and 400 bytes already held this adds 600. A missing temporary file sets ec and
  // counts in full, and one longer than len adds 0 rather than a negative amount.
  size_ += std::max<int64_t>(0, len - (ec ? 0 : static_cast<int64_t>(held)));
  downloads_.push_back(std::move(d));
}

void Downloader::DeleteStaleTemporaryFiles() const {
  std::set<std::string> queued;
  std::set<fs::path> folders;
  for (const Download& d : downloads_) {
    // Lower-cased here and at the lookup, so a name that differs only in letter case still counts
    // as queued.
    queued.insert(Lower(d.hash));
    folders.insert(fs::path(d.tempPath).parent_path());
  }
  for (const fs::path& folder : folders) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
      std::string name = entry.path().filename().string();
      if (entry.is_regular_file(ec) && LooksLikeHash(name) && !queued.count(Lower(name))) fs::remove(entry.path(), ec);
    }
  }
}

void Downloader::StartDownload() {
  std::vector<DownloadJob> jobs;
  std::error_code ec;
  for (const Download& d : downloads_) {
    // The temporary file lies in this folder too, so one call prepares both paths.
    fs::create_directories(fs::path(d.savePath).parent_path(), ec);
    jobs.push_back({d.url, d.tempPath, d.savePath, d.hash, d.len});
  }
  DeleteStaleTemporaryFiles();
  // Destroys the old worker before the new one is built. Assignment alone would construct the new
  // one first, and both would exist with the same temporary paths.
  worker_.reset();
  worker_ = std::make_unique<DownloadWorker>(std::move(jobs), DownloadOptions{maxDownloads, verifyHash, retryDelayMin, retryDelayMax, connectTimeout, stallTimeout});
  stopped_ = false;
  finished_ = false;
  lastSample_ = std::chrono::steady_clock::now();
  lastReceived_ = 0;
}

void Downloader::Stop() {
  if (worker_) worker_->Pause();
  stopped_ = true;
}

void Downloader::Restart() {
  if (!worker_) return;
  worker_->Resume();
  stopped_ = false;
}

void Downloader::Clear() {
  worker_.reset();
  downloads_.clear();
  size_ = 0;
  stopped_ = false;
  finished_ = false;
}

// Polling goes on while stopped, so onUpdate still fires then.
void Downloader::Update() {
  if (!worker_ || finished_) return;
  DownloadProgress p = worker_->Poll();
  if (p.diskFull) {
    stopped_ = true;
    if (onDiskFull) onDiskFull(p.diskFullPath);
    return;
  }
  auto now = std::chrono::steady_clock::now();
  double elapsed = std::chrono::duration<double>(now - lastSample_).count();
  // The last report does not wait for the sample interval, so the owner sees the final count
  // before onFinished.
  if (elapsed >= sampleTime || p.finished) {
    // 1000000 more bytes in 0.5 s give 2000000 per second. The count drops when received data is
    // thrown away, hence the clamp to 0 below.
    auto speed = elapsed > 0 ? static_cast<int64_t>(static_cast<double>(p.received - lastReceived_) / elapsed) : 0;
    lastSample_ = now;
    lastReceived_ = p.received;
    if (onUpdate) onUpdate(p.received, p.total, std::max<int64_t>(0, speed));
  }
  if (p.finished) {
    // State is settled before the callback, so onFinished may queue files and call StartDownload
    // without its new worker being reset here.
    finished_ = true;
    worker_.reset();
    if (onFinished) onFinished();
  }
}

void Downloader::OnDestroy() { worker_.reset(); }

std::string Downloader::GetDisplaySize(int64_t bytes) {
  if (bytes >= 1048576) return TwoDecimals(static_cast<double>(bytes) / 1048576.0, "MB");
  if (bytes >= 1024) return TwoDecimals(static_cast<double>(bytes / 1024), "KB");
  return TwoDecimals(static_cast<double>(bytes), "B");
}

// 1536 gives "1.50KB/s" and 1572864 gives "1.50MB/s".
std::string Downloader::GetDisplaySpeed(double bytesPerSecond) {
  if (bytesPerSecond >= 1048576) return TwoDecimals(bytesPerSecond / 1048576.0, "MB/s");
  if (bytesPerSecond >= 1024) return TwoDecimals(bytesPerSecond / 1024.0, "KB/s");
  return TwoDecimals(bytesPerSecond, "B/s");
}

}  // namespace vesk
