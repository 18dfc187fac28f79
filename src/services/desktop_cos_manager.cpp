/*
 * Carries out cloud transfers as signed HTTP requests: PUT for an upload, GET for a download.
 * StartDownload and StartUpload describe the transfer as a Job, refuse dot segments, and pass it
 * to Impl::Start, which signs it with a copy of the current credentials and sends it.
 * CreateCosService must therefore come first. The outcome reaches the listener from the completion
 * handler, or directly from Fail when the transfer cannot be started. Destroying the manager
 * aborts what is still running and waits for it.
 */
#include "services/desktop_cos_manager.h"

#include <curl/curl.h>
#include <openssl/evp.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <vector>

#include "engine/web_request.h"
#include "util/log_utils.h"

namespace {

// Replaced as a whole by CreateCosService; a transfer already started keeps the values it copied.
struct Credentials {
  std::string secretId;
  std::string secretKey;
  std::string sessionToken;
  int64_t startTime = 0;
  int64_t expiredTime = 0;
};

// Owns all its strings and shares the listener, because the completion handler keeps it after the
// starting call has returned.
struct Job {
  bool upload = false;
  std::string url;
  std::string resourcePath;  // "/<bucket>/<escaped remote path>", what is signed
  std::string localPath;     // the file read (upload) or written (download)
  std::string reportedName;  // the name the listener hears
  std::shared_ptr<ITransferListener> listener;
};

std::string Hex(const unsigned char* bytes, size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  out.reserve(n * 2);
  for (size_t i = 0; i < n; ++i) {
    // High half first: byte 0xAF becomes "af".
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 15];
  }
  return out;
}

// Each segment of the remote path escaped, the slashes kept.
std::string EscapePath(const std::string& path) {
  // "a b/c" becomes "a%20b/c". Escaping the path in one piece would turn its slashes into %2F.
  std::string out;
  size_t start = 0;
  // `<=` lets a path ending in a slash run once more with an empty last segment, which leaves
  // through the break below: "a/" stays "a/".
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

// Looks at whole segments: "a/../b" is caught, "a/..b" is not. Escaping leaves dots as they are,
// so it would not neutralise such segments.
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

// Nullopt means the file could not be opened; an empty file gives an empty vector and can still be
// uploaded.
std::optional<std::vector<uint8_t>> ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reports the failure once; a download's partial file is removed.
void Fail(const Job& job, const std::string& message) {
  if (!job.upload) {
    // The error_code overload keeps a removal failure from throwing, so the listener is still
    // told.
    std::error_code ec;
    std::filesystem::remove(job.localPath, ec);
  }
  LogUtils::LogWarning("cloud {0} of {1} failed: {2}", job.upload ? "upload" : "download", job.url, message);
  if (job.listener) job.listener->OnError(job.reportedName, message);
}

}  // namespace

// HMAC-SHA256 of the method, path and validity times, as 64 hex digits; empty when OpenSSL cannot
// compute it.
std::string CosSignature(const std::string& secretKey, const std::string& method, const std::string& resourcePath,
                         int64_t startTime, int64_t expiredTime) {
  // For a GET valid from 100 to 200 the signed text is "GET", "/bucket/file" and "100;200", joined
  // by newlines.
  std::string text = method + "\n" + resourcePath + "\n" + std::to_string(startTime) + ";" + std::to_string(expiredTime);
  unsigned char mac[EVP_MAX_MD_SIZE];
  size_t macLen = 0;
  if (!EVP_Q_mac(nullptr, "HMAC", nullptr, "SHA256", nullptr, secretKey.data(), secretKey.size(),
                 reinterpret_cast<const unsigned char*>(text.data()), text.size(), mac, sizeof mac, &macLen))
    return {};
  return Hex(mac, macLen);
}

// Transfers are web requests of the engine's web service; their completions
// arrive on its worker thread, which is where the listeners hear them.
struct DesktopCosManager::Impl {
  explicit Impl(std::string endPoint) : endPoint(TrimmedEndPoint(std::move(endPoint))) {}
  ~Impl() {
    // Strong references keep the requests alive through Abort and Wait, which run without the
    // lock. All are aborted before the first wait, so they can wind down together.
    std::vector<std::shared_ptr<engine::WebRequest>> running;
    {
      std::lock_guard<std::mutex> guard(lock);
      for (auto& weak : inflight)
        if (auto r = weak.lock()) running.push_back(std::move(r));
    }
    // Unfinished transfers end with an error that their listeners hear.
    for (auto& r : running) r->Abort();
    for (auto& r : running) r->Wait(30);
  }

  void Start(Job job) {
    // A copy lets the file reading and signing below run without holding the lock.
    Credentials c;
    {
      std::lock_guard<std::mutex> guard(lock);
      c = credentials;
    }
    std::shared_ptr<engine::WebRequest> request;
    if (job.upload) {
      std::optional<std::vector<uint8_t>> body = ReadWhole(job.localPath);
      // The listener hears this on the calling thread, before Start returns.
      if (!body) return Fail(job, "cannot open " + job.localPath);
      request = engine::WebRequest::Put(job.url, std::move(*body));
    } else {
      std::error_code ec;
      std::filesystem::create_directories(std::filesystem::path(job.localPath).parent_path(), ec);
      request = engine::WebRequest::Get(job.url);
      request->SetDownloadFile(job.localPath);
    }
    // Must match the kind of request made above, since the method is part of the signed text.
    const char* method = job.upload ? "PUT" : "GET";
    std::string signature = CosSignature(c.secretKey, method, job.resourcePath, c.startTime, c.expiredTime);
    // Repeats the times in the same "start;expired" form that was signed. The secret key itself is
    // not sent, only its id and the signature.
    request->SetRequestHeader("Authorization", "q-sign-algorithm=hmac-sha256&q-ak=" + c.secretId + "&q-sign-time=" +
                                                   std::to_string(c.startTime) + ";" + std::to_string(c.expiredTime) +
                                                   "&q-signature=" + signature);
    request->SetRequestHeader("x-cos-security-token", c.sessionToken);
    request->SetTimeoutSeconds(300);
    // The handler holds the request until it has completed.
    request->SetCompletionHandler([job = std::move(job), request](engine::WebRequest& done) {
      // Status 0 means no answer came. A status outside 200 to 299 is reported ahead of any error
      // text, so 404 gives "HTTP status 404"; a 200 with an error text still fails, with that
      // text.
      long status = done.responseCode();
      std::string error = done.error();
      bool answered = status != 0;
      if (answered && (status < 200 || status >= 300)) Fail(job, "HTTP status " + std::to_string(status));
      else if (!error.empty() || !answered) Fail(job, error.empty() ? "no answer" : error);
      else if (job.listener) job.listener->OnSuccess(job.reportedName);
    });
    {
      std::lock_guard<std::mutex> guard(lock);
      // Drops finished requests so the list does not grow with each transfer. The new one is added
      // before Send, so the destructor can find it once it runs.
      std::erase_if(inflight, [](const std::weak_ptr<engine::WebRequest>& w) { return w.expired(); });
      inflight.push_back(request);
    }
    request->Send();
  }

  // Const after construction, so it is read without the lock.
  const std::string endPoint;
  std::mutex lock;
  Credentials credentials;                                 // guarded by lock; copied into each transfer
  // Weak, so that the list does not keep finished requests and their bodies alive.
  std::vector<std::weak_ptr<engine::WebRequest>> inflight;  // guarded by lock
};

DesktopCosManager::DesktopCosManager(std::string endPoint) : impl_(std::make_unique<Impl>(std::move(endPoint))) {}

// Defaulted here because Impl must be a complete type to be deleted; it can block while Impl waits
// for running transfers.
DesktopCosManager::~DesktopCosManager() = default;

void DesktopCosManager::CreateCosService(const std::string& secretId, const std::string& secretKey,
                                         const std::string& sessionToken, int64_t expiredTime, int64_t startTime) {
  std::lock_guard<std::mutex> guard(impl_->lock);
  // Follows the field order of Credentials, start before expiry, which is the reverse of the
  // parameters; both are int64_t, so a swap would compile unnoticed.
  impl_->credentials = {secretId, secretKey, sessionToken, startTime, expiredTime};
}

namespace {
// Builds the URL from the same escaped path that is signed, so the two cannot differ: bucket
// "saves" and path "u 1/a" give "/saves/u%201/a" in both.
Job MakeJob(const std::string& endPoint, bool upload, const std::string& bucket, const std::string& remotePath,
            std::string localPath, std::string reportedName, std::shared_ptr<ITransferListener> listener) {
  Job job;
  job.upload = upload;
  job.resourcePath = "/" + EscapePath(bucket) + "/" + EscapePath(remotePath);
  job.url = endPoint + job.resourcePath;
  job.localPath = std::move(localPath);
  job.reportedName = std::move(reportedName);
  job.listener = std::move(listener);
  return job;
}
}  // namespace

void DesktopCosManager::StartDownload(const std::string& bucket, const std::string& remotePath,
                                      const std::string& localFolder, const std::string& localFileName,
                                      std::shared_ptr<ITransferListener> listener) {
  // The job is built before the check so that Fail has a listener and a name to report. A download
  // reports the bare file name.
  auto job = MakeJob(impl_->endPoint, false, bucket, remotePath, localFolder + "/" + localFileName, localFileName,
                     std::move(listener));
  if (HasDotSegment(remotePath) || HasDotSegment(bucket)) return Fail(job, "remote path may not hold . or .. segments");
  impl_->Start(std::move(job));
}

void DesktopCosManager::StartUpload(const std::string& bucket, const std::string& remotePath,
                                    const std::string& localFullPath, std::shared_ptr<ITransferListener> listener) {
  // An upload reports the full local path, unlike a download.
  auto job = MakeJob(impl_->endPoint, true, bucket, remotePath, localFullPath, localFullPath, std::move(listener));
  if (HasDotSegment(remotePath) || HasDotSegment(bucket)) return Fail(job, "remote path may not hold . or .. segments");
  impl_->Start(std::move(job));
}
