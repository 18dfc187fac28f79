#include "services/desktop_cos_manager.h"

#include <curl/curl.h>
#include <openssl/evp.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "util/log_utils.h"

namespace {

struct Credentials {
  std::string secretId;
  std::string secretKey;
  std::string sessionToken;
  int64_t startTime = 0;
  int64_t expiredTime = 0;
};

struct Job {
  bool upload = false;
  std::string url;
  std::string resourcePath;  // "/<bucket>/<escaped remote path>", what is signed
  std::string localPath;     // the file read (upload) or written (download)
  std::string reportedName;  // the name the listener hears
  std::shared_ptr<ITransferListener> listener;
  Credentials credentials;
  // Filled by the worker while the transfer runs.
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  FILE* file = nullptr;
  char errorText[CURL_ERROR_SIZE] = {};
};

std::string Hex(const unsigned char* bytes, size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  out.reserve(n * 2);
  for (size_t i = 0; i < n; ++i) {
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 15];
  }
  return out;
}

// Each segment of the remote path escaped, the slashes kept.
std::string EscapePath(const std::string& path) {
  std::string out;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string segment = path.substr(start, end - start);
    char* escaped = curl_easy_escape(nullptr, segment.c_str(), static_cast<int>(segment.size()));
    if (escaped) {
      out += escaped;
      curl_free(escaped);
    }
    if (end == path.size()) break;
    out += '/';
    start = end + 1;
  }
  return out;
}

bool HasDotSegment(const std::string& path) {
  for (const auto& part : std::filesystem::path(path))
    if (part == ".." || part == ".") return true;
  return false;
}

std::string TrimmedEndPoint(std::string endPoint) {
  while (!endPoint.empty() && endPoint.back() == '/') endPoint.pop_back();
  if (endPoint.find("://") == std::string::npos) endPoint = "https://" + endPoint;
  return endPoint;
}

size_t WriteToFile(char* data, size_t size, size_t count, void* user) {
  return std::fwrite(data, size, count, static_cast<FILE*>(user)) * size;
}

size_t ReadFromFile(char* data, size_t size, size_t count, void* user) {
  return std::fread(data, size, count, static_cast<FILE*>(user)) * size;
}

}  // namespace

std::string CosSignature(const std::string& secretKey, const std::string& method, const std::string& resourcePath,
                         int64_t startTime, int64_t expiredTime) {
  std::string text = method + "\n" + resourcePath + "\n" + std::to_string(startTime) + ";" + std::to_string(expiredTime);
  unsigned char mac[EVP_MAX_MD_SIZE];
  size_t macLen = 0;
  if (!EVP_Q_mac(nullptr, "HMAC", nullptr, "SHA256", nullptr, secretKey.data(), secretKey.size(),
                 reinterpret_cast<const unsigned char*>(text.data()), text.size(), mac, sizeof mac, &macLen))
    return {};
  return Hex(mac, macLen);
}

struct DesktopCosManager::Impl {
  explicit Impl(std::string endPoint) : endPoint(TrimmedEndPoint(std::move(endPoint))) {
    static std::once_flag curlReady;
    std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    multi = curl_multi_init();
    worker = std::thread([this] { Run(); });
  }
  ~Impl() {
    stop = true;
    curl_multi_wakeup(multi);
    worker.join();
    curl_multi_cleanup(multi);
  }

  void Enqueue(std::unique_ptr<Job> job) {
    {
      std::lock_guard<std::mutex> guard(lock);
      job->credentials = credentials;
      pending.push_back(std::move(job));
    }
    curl_multi_wakeup(multi);
  }

  // Worker thread from here on.
  void Run() {
    std::vector<std::unique_ptr<Job>> active;
    while (!stop) {
      std::vector<std::unique_ptr<Job>> fresh;
      {
        std::lock_guard<std::mutex> guard(lock);
        fresh.swap(pending);
      }
      for (auto& job : fresh) {
        if (Begin(*job)) active.push_back(std::move(job));
      }
      int running = 0;
      curl_multi_perform(multi, &running);
      int left = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        for (size_t i = 0; i < active.size(); ++i) {
          if (active[i]->easy != msg->easy_handle) continue;
          std::unique_ptr<Job> job = std::move(active[i]);
          active.erase(active.begin() + static_cast<std::ptrdiff_t>(i));
          Finish(*job, msg->data.result);
          break;
        }
      }
      if (!stop) curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    // Ended early: every transfer still owed a result hears an error.
    {
      std::lock_guard<std::mutex> guard(lock);
      for (auto& job : pending) active.push_back(std::move(job));
      pending.clear();
    }
    for (auto& job : active) Fail(*job, "transfer cancelled");
  }

  bool Begin(Job& job) {
    if (job.upload) {
      job.file = std::fopen(job.localPath.c_str(), "rb");
    } else {
      std::error_code ec;
      std::filesystem::create_directories(std::filesystem::path(job.localPath).parent_path(), ec);
      job.file = std::fopen(job.localPath.c_str(), "wb");
    }
    if (!job.file) {
      Fail(job, "cannot open " + job.localPath);
      return false;
    }
    job.easy = curl_easy_init();
    const char* method = job.upload ? "PUT" : "GET";
    const Credentials& c = job.credentials;
    std::string signature = CosSignature(c.secretKey, method, job.resourcePath, c.startTime, c.expiredTime);
    std::string auth = "Authorization: q-sign-algorithm=hmac-sha256&q-ak=" + c.secretId + "&q-sign-time=" +
                       std::to_string(c.startTime) + ";" + std::to_string(c.expiredTime) + "&q-signature=" + signature;
    job.headers = curl_slist_append(job.headers, auth.c_str());
    job.headers = curl_slist_append(job.headers, ("x-cos-security-token: " + c.sessionToken).c_str());
    job.headers = curl_slist_append(job.headers, "Expect:");
    curl_easy_setopt(job.easy, CURLOPT_URL, job.url.c_str());
    curl_easy_setopt(job.easy, CURLOPT_HTTPHEADER, job.headers);
    curl_easy_setopt(job.easy, CURLOPT_ERRORBUFFER, job.errorText);
    curl_easy_setopt(job.easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(job.easy, CURLOPT_CONNECTTIMEOUT, 15L);
    curl_easy_setopt(job.easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(job.easy, CURLOPT_LOW_SPEED_TIME, 60L);
    if (job.upload) {
      std::error_code ec;
      auto size = std::filesystem::file_size(job.localPath, ec);
      curl_easy_setopt(job.easy, CURLOPT_UPLOAD, 1L);
      curl_easy_setopt(job.easy, CURLOPT_READFUNCTION, ReadFromFile);
      curl_easy_setopt(job.easy, CURLOPT_READDATA, job.file);
      curl_easy_setopt(job.easy, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(ec ? 0 : size));
    } else {
      curl_easy_setopt(job.easy, CURLOPT_WRITEFUNCTION, WriteToFile);
      curl_easy_setopt(job.easy, CURLOPT_WRITEDATA, job.file);
    }
    curl_multi_add_handle(multi, job.easy);
    return true;
  }

  void Finish(Job& job, CURLcode result) {
    long status = 0;
    curl_easy_getinfo(job.easy, CURLINFO_RESPONSE_CODE, &status);
    if (result != CURLE_OK) {
      Fail(job, job.errorText[0] ? job.errorText : curl_easy_strerror(result));
    } else if (status < 200 || status >= 300) {
      Fail(job, "HTTP status " + std::to_string(status));
    } else {
      bool flushed = true;
      if (!job.upload) flushed = std::fflush(job.file) == 0;
      Release(job);
      if (flushed) job.listener->OnSuccess(job.reportedName);
      else Fail(job, "cannot write " + job.localPath);
    }
  }

  // Reports the failure once; a download's partial file is removed.
  void Fail(Job& job, const std::string& message) {
    Release(job);
    if (!job.upload) {
      std::error_code ec;
      std::filesystem::remove(job.localPath, ec);
    }
    LogUtils::LogWarning("cloud {0} of {1} failed: {2}", job.upload ? "upload" : "download", job.url, message);
    if (job.listener) {
      std::shared_ptr<ITransferListener> listener = std::move(job.listener);
      listener->OnError(job.reportedName, message);
    }
  }

  void Release(Job& job) {
    if (job.easy) {
      curl_multi_remove_handle(multi, job.easy);
      curl_easy_cleanup(job.easy);
      job.easy = nullptr;
    }
    if (job.headers) {
      curl_slist_free_all(job.headers);
      job.headers = nullptr;
    }
    if (job.file) {
      std::fclose(job.file);
      job.file = nullptr;
    }
  }

  const std::string endPoint;
  CURLM* multi = nullptr;
  std::atomic<bool> stop{false};
  std::mutex lock;
  std::vector<std::unique_ptr<Job>> pending;  // guarded by lock
  Credentials credentials;                    // guarded by lock; copied into each job
  std::thread worker;
};

DesktopCosManager::DesktopCosManager(std::string endPoint) : impl_(std::make_unique<Impl>(std::move(endPoint))) {}

DesktopCosManager::~DesktopCosManager() = default;

void DesktopCosManager::CreateCosService(const std::string& secretId, const std::string& secretKey,
                                         const std::string& sessionToken, int64_t expiredTime, int64_t startTime) {
  std::lock_guard<std::mutex> guard(impl_->lock);
  impl_->credentials = {secretId, secretKey, sessionToken, startTime, expiredTime};
}

namespace {
std::unique_ptr<Job> MakeJob(const std::string& endPoint, bool upload, const std::string& bucket,
                             const std::string& remotePath, std::string localPath, std::string reportedName,
                             std::shared_ptr<ITransferListener> listener) {
  auto job = std::make_unique<Job>();
  job->upload = upload;
  job->resourcePath = "/" + EscapePath(bucket) + "/" + EscapePath(remotePath);
  job->url = endPoint + job->resourcePath;
  job->localPath = std::move(localPath);
  job->reportedName = std::move(reportedName);
  job->listener = std::move(listener);
  return job;
}
}  // namespace

void DesktopCosManager::StartDownload(const std::string& bucket, const std::string& remotePath,
                                      const std::string& localFolder, const std::string& localFileName,
                                      std::shared_ptr<ITransferListener> listener) {
  auto job = MakeJob(impl_->endPoint, false, bucket, remotePath, localFolder + "/" + localFileName, localFileName,
                     std::move(listener));
  if (HasDotSegment(remotePath) || HasDotSegment(bucket)) {
    impl_->Fail(*job, "remote path may not hold . or .. segments");
    return;
  }
  impl_->Enqueue(std::move(job));
}

void DesktopCosManager::StartUpload(const std::string& bucket, const std::string& remotePath,
                                    const std::string& localFullPath, std::shared_ptr<ITransferListener> listener) {
  auto job = MakeJob(impl_->endPoint, true, bucket, remotePath, localFullPath, localFullPath, std::move(listener));
  if (HasDotSegment(remotePath) || HasDotSegment(bucket)) {
    impl_->Fail(*job, "remote path may not hold . or .. segments");
    return;
  }
  impl_->Enqueue(std::move(job));
}
