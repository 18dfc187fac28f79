/*
 * Runs one HTTP request through a libcurl easy handle, keeping the answer in memory or writing it
 * to a file. The caller configures the request, then Send builds the handle and submits the shared
 * Impl to the web service. Curl's callbacks fill Impl during the transfer, and Finished records
 * the outcome, wakes waiters and calls the completion handler. Settings must be complete before
 * Send, since they are read without a lock afterwards. Of the two mutexes, one guards progress and
 * results, the other the link back to the owner.
 */
#include "engine/web_request.h"

#include <curl/curl.h>
#include <strings.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "engine/response_header.h"
#include "engine/web_service.h"

namespace engine {

// Held through a shared pointer that Send passes on, so the transfer state can outlive the
// WebRequest that started it.
struct WebRequest::Impl final : web_detail::Transfer {
  // Settings: written before Send on the caller's thread, read by the worker after.
  std::string method;
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::vector<uint8_t> upload;
  size_t uploadPos = 0;
  // Empty means the body is kept in memory; otherwise it goes to this file and `maxBody` does not
  // apply.
  std::string filePath;
  uint64_t resumeFrom = 0;
  int timeoutSeconds = 0;
  uint64_t maxBody = kDefaultMaxBodyBytes;
  HttpVersion version = HttpVersion::Default;
  std::function<void(WebRequest&)> onComplete;
  std::mutex ownerLock;
  WebRequest* owner = nullptr;  // guarded by ownerLock; cleared when the owner goes

  // Transfer state: the worker writes, others read under `lock`.
  mutable std::mutex lock;
  mutable std::condition_variable doneSignal;
  std::atomic<bool> sent{false};
  std::atomic<bool> done{false};
  std::atomic<bool> abort{false};
  uint64_t received = 0;
  uint64_t expected = 0;
  long code = 0;
  std::string errorText;
  ResponseHead head;  // the status line and headers of the last answer
  std::vector<uint8_t> body;
  bool bodyTooLarge = false;

  // Worker thread only.
  CURL* easy = nullptr;
  // Curl uses this list without copying it, so it must live as long as the handle may send.
  curl_slist* headerList = nullptr;
  FILE* file = nullptr;
  char curlError[CURL_ERROR_SIZE] = {};

  // The handle goes before the header list it refers to. The file is still open here only if
  // Finished did not run.
  ~Impl() override {
    if (easy) curl_easy_cleanup(easy);
    if (headerList) curl_slist_free_all(headerList);
    if (file) std::fclose(file);
  }

  void* easyHandle() override { return easy; }

  // Returning fewer bytes than curl offered ends the transfer. The file is written outside the
  // lock because only the worker uses `file`; `received` has other readers and needs it.
  static size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* self = static_cast<Impl*>(user);
    size_t n = size * count;
    if (!self->filePath.empty()) {
      if (!self->file && !self->OpenFile()) return 0;
      if (std::fwrite(data, 1, n, self->file) != n) return 0;
      std::lock_guard<std::mutex> guard(self->lock);
      self->received += n;
      return n;
    }
    std::lock_guard<std::mutex> guard(self->lock);
    // With a limit of 100 and 90 bytes held, a chunk of 20 is refused whole, and Finished then
    // discards the 90.
    if (self->body.size() + n > self->maxBody) {
      self->bodyTooLarge = true;
      return 0;  // curl ends the transfer with a write error
    }
    self->body.insert(self->body.end(), data, data + n);
    self->received += n;
    return n;
  }

  static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* self = static_cast<Impl*>(user);
    size_t n = size * count;
    std::lock_guard<std::mutex> guard(self->lock);
    AddResponseHeaderLine(self->head, std::string_view(data, n));
    return n;
  }

  // Hands curl the next slice of a PUT body; at the end n is 0, which tells curl the body is over.
  static size_t OnUpload(char* buffer, size_t size, size_t count, void* user) {
    auto* self = static_cast<Impl*>(user);
    size_t n = std::min(size * count, self->upload.size() - self->uploadPos);
    if (n) std::memcpy(buffer, self->upload.data() + self->uploadPos, n);
    self->uploadPos += n;
    return n;
  }

  // Curl calls this repeatedly during a transfer, so an abort takes effect here: a non-zero return
  // ends it with CURLE_ABORTED_BY_CALLBACK. An `expected` of 0 means the size is not known.
  static int OnProgress(void* user, curl_off_t dltotal, curl_off_t, curl_off_t, curl_off_t) {
    auto* self = static_cast<Impl*>(user);
    if (self->abort.load()) return 1;
    std::lock_guard<std::mutex> guard(self->lock);
    self->expected = dltotal > 0 ? uint64_t(dltotal) : 0;
    return 0;
  }

  bool OpenFile() {
    // Append mode keeps the bytes already on disk when resuming; a fresh download truncates an old
    // file.
    file = std::fopen(filePath.c_str(), resumeFrom > 0 ? "ab" : "wb");
    return file != nullptr;
  }

  bool Prepare() {
    easy = curl_easy_init();
    if (!easy) return false;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    // Stops curl from using signals for timeouts, which do not suit a program with several
    // threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, curlError);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Impl::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Impl::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    // Curl leaves the progress callback off by default, and without it Abort would not reach a
    // running transfer.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Impl::OnProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
    if (timeoutSeconds > 0) curl_easy_setopt(easy, CURLOPT_TIMEOUT, long(timeoutSeconds));
    if (version == HttpVersion::Http10) curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_0);
    if (version == HttpVersion::Http11) curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    if (resumeFrom > 0) curl_easy_setopt(easy, CURLOPT_RESUME_FROM_LARGE, curl_off_t(resumeFrom));

    if (method == "PUT") {
      curl_easy_setopt(easy, CURLOPT_UPLOAD, 1L);
      curl_easy_setopt(easy, CURLOPT_READFUNCTION, &Impl::OnUpload);
      curl_easy_setopt(easy, CURLOPT_READDATA, this);
      curl_easy_setopt(easy, CURLOPT_INFILESIZE_LARGE, curl_off_t(upload.size()));
    } else if (method == "POST") {
      curl_easy_setopt(easy, CURLOPT_POST, 1L);
      // Curl does not copy these bytes, so `upload` must stay unchanged until the transfer ends. A
      // null pointer would make curl ask a read callback for the body, hence the empty string.
      curl_easy_setopt(easy, CURLOPT_POSTFIELDS, upload.empty() ? "" : reinterpret_cast<const char*>(upload.data()));
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(upload.size()));
    } else if (method == "HEAD") {
      curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (method != "GET") {
      curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    }
    // A body is sent at once rather than after waiting for "100 Continue".
    headerList = curl_slist_append(headerList, "Expect:");
    for (const auto& [name, value] : headers)
      headerList = curl_slist_append(headerList, (name + ": " + value).c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headerList);
    return true;
  }

  // The order matters: the file is closed before `done` is set, so whoever sees `done` finds the
  // file fully written, and the handler runs last. When Prepare fails this runs on the caller's
  // thread, possibly without a handle.
  void Finished(int curlCode) override {
    long status = 0;
    if (easy) curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    if (curlCode == CURLE_OK && !filePath.empty() && !file) OpenFile();  // an empty body still makes the file
    if (file) {
      std::fclose(file);
      file = nullptr;
    }
    {
      std::lock_guard<std::mutex> guard(lock);
      code = status;
      if (curlCode != CURLE_OK) {
        // Curl's own buffer is preferred as more detailed than the generic text. The checks below
        // override it, so an oversized body is not reported as a mere write error.
        errorText = curlError[0] ? curlError : curl_easy_strerror(static_cast<CURLcode>(curlCode));
        if (curlCode == CURLE_ABORTED_BY_CALLBACK) errorText = "Request aborted";
        if (bodyTooLarge) {
          errorText = "the answer body exceeds the limit of " + std::to_string(maxBody) + " bytes";
          body.clear();
          body.shrink_to_fit();
        }
      } else if (status >= 400) {
        // Curl counts an answer such as 404 as a success, so the error is set here; the body stays
        // readable.
        errorText = head.statusLine.empty() ? "HTTP error " + std::to_string(status) : head.statusLine;
      }
      // Set under `lock`, so a waiter cannot check the flag, miss the notification and then sleep.
      done.store(true);
    }
    doneSignal.notify_all();
    // The owner lock keeps the owner alive while its handler runs; the handler
    // (which may hold the last reference to the owner) is released after it.
    std::function<void(WebRequest&)> handler = std::move(onComplete);
    {
      std::lock_guard<std::mutex> guard(ownerLock);
      if (handler && owner) handler(*owner);
    }
  }
};

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) { return std::make_shared<WebRequest>("GET", std::move(url)); }

std::shared_ptr<WebRequest> WebRequest::Put(std::string url, std::vector<uint8_t> body) {
  auto r = std::make_shared<WebRequest>("PUT", std::move(url));
  r->SetUploadData(std::move(body));
  return r;
}

std::shared_ptr<WebRequest> WebRequest::Post(std::string url, std::vector<uint8_t> body, std::string contentType) {
  auto r = std::make_shared<WebRequest>("POST", std::move(url));
  r->SetUploadData(std::move(body));
  r->SetRequestHeader("Content-Type", contentType);
  return r;
}

WebRequest::WebRequest(std::string method, std::string url) : impl_(std::make_shared<Impl>()) {
  impl_->method = std::move(method);
  impl_->url = std::move(url);
  impl_->owner = this;
}

// Taking the lock waits for a handler already running on the worker; once `owner` is null,
// Finished skips the handler.
WebRequest::~WebRequest() {
  impl_->abort.store(true);
  std::lock_guard<std::mutex> guard(impl_->ownerLock);
  impl_->owner = nullptr;
}

void WebRequest::SetRequestHeader(const std::string& name, const std::string& value) {
  impl_->headers.emplace_back(name, value);
}
void WebRequest::SetUploadData(std::vector<uint8_t> body) { impl_->upload = std::move(body); }
void WebRequest::SetDownloadFile(std::string path, uint64_t resumeFrom) {
  impl_->filePath = std::move(path);
  impl_->resumeFrom = resumeFrom;
}
void WebRequest::SetTimeoutSeconds(int seconds) { impl_->timeoutSeconds = seconds; }
void WebRequest::SetMaxBodyBytes(uint64_t bytes) { impl_->maxBody = bytes; }
void WebRequest::SetHttpVersion(HttpVersion version) { impl_->version = version; }
void WebRequest::SetCompletionHandler(std::function<void(WebRequest&)> handler) {
  impl_->onComplete = std::move(handler);
}

// Only the first call acts. If Prepare fails, the error is recorded and the handler called before
// Send returns.
void WebRequest::Send() {
  if (impl_->sent.exchange(true)) return;
  web_detail::EnsureStarted();
  if (!impl_->Prepare()) {
    impl_->Finished(CURLE_FAILED_INIT);
    return;
  }
  web_detail::Submit(impl_);
}

// Only raises a flag and does not wait. The transfer ends at a later OnProgress call and still
// passes through Finished, with the error "Request aborted".
void WebRequest::Abort() { impl_->abort.store(true); }

// Returns false if the time runs out first. Waiters are woken before the completion handler is
// called, so true does not mean the handler has finished.
bool WebRequest::Wait(double seconds) const {
  std::unique_lock<std::mutex> guard(impl_->lock);
  return impl_->doneSignal.wait_for(guard, std::chrono::duration<double>(seconds),
                                    [&] { return impl_->done.load(); });
}

bool WebRequest::isDone() const { return impl_->done.load(); }

// A finished request gives 1 even if it failed. Before that, 250 of 1000 bytes gives 0.25, and an
// unknown size gives 0.
float WebRequest::downloadProgress() const {
  if (isDone()) return 1.0f;
  std::lock_guard<std::mutex> guard(impl_->lock);
  return impl_->expected ? std::min(1.0f, float(double(impl_->received) / double(impl_->expected))) : 0.0f;
}

uint64_t WebRequest::downloadedBytes() const {
  std::lock_guard<std::mutex> guard(impl_->lock);
  return impl_->received;
}

const std::string& WebRequest::method() const { return impl_->method; }
const std::string& WebRequest::url() const { return impl_->url; }

long WebRequest::responseCode() const {
  std::lock_guard<std::mutex> guard(impl_->lock);
  return impl_->code;
}

std::string WebRequest::error() const {
  std::lock_guard<std::mutex> guard(impl_->lock);
  return impl_->errorText;
}

// HTTP header names ignore case, so the map is scanned with a caseless compare instead of looked
// up by key.
std::optional<std::string> WebRequest::GetResponseHeader(const std::string& name) const {
  std::lock_guard<std::mutex> guard(impl_->lock);
  for (const auto& [key, value] : impl_->head.headers)
    if (strcasecmp(key.c_str(), name.c_str()) == 0) return value;
  return std::nullopt;
}

std::map<std::string, std::string> WebRequest::GetResponseHeaders() const {
  std::lock_guard<std::mutex> guard(impl_->lock);
  return impl_->head.headers;
}

// Empty until the request is done, and also after a download to a file. Once done, the reference
// points into this request's state, so it must not be kept beyond the request.
const std::vector<uint8_t>& WebRequest::data() const {
  static const std::vector<uint8_t> kNone;
  // Once done the worker no longer touches the body, so it can be read without the lock.
  return isDone() ? impl_->body : kNone;
}

std::string WebRequest::text() const {
  const std::vector<uint8_t>& d = data();
  return std::string(d.begin(), d.end());
}

}  // namespace engine
