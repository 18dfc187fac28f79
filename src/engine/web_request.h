#pragma once
// WebRequest: one HTTP (or file://) exchange — GET into memory or into a file
// (resuming with a Range), PUT, POST, request and response headers, status,
// error text and download progress. Transfers run on the web service's worker
// thread; the request is an AsyncOperation, so routines can co_await it:
//
//   auto req = engine::WebRequest::Get(url);
//   req->Send();
//   co_await *req;
//   if (req->error().empty()) Use(req->data());
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/routine.h"

namespace engine {

class WebRequest : public AsyncOperation {
 public:
  enum class HttpVersion { Default, Http10, Http11 };
  // The largest body kept in memory unless SetMaxBodyBytes says otherwise;
  // a longer answer ends the transfer with an error (file downloads are not bounded here).
  static constexpr uint64_t kDefaultMaxBodyBytes = uint64_t(256) << 20;

  static std::shared_ptr<WebRequest> Get(std::string url);
  static std::shared_ptr<WebRequest> Put(std::string url, std::vector<uint8_t> body);
  static std::shared_ptr<WebRequest> Post(std::string url, std::vector<uint8_t> body, std::string contentType);

  WebRequest(std::string method, std::string url);
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;
  // A request still in flight is aborted.
  ~WebRequest() override;

  // Settings; they take effect at Send.
  void SetRequestHeader(const std::string& name, const std::string& value);
  void SetUploadData(std::vector<uint8_t> body);
  // Writes the body to `path` instead of memory. With `resumeFrom` > 0 the
  // file is appended to and the server is asked for the bytes from that offset.
  void SetDownloadFile(std::string path, uint64_t resumeFrom = 0);
  void SetTimeoutSeconds(int seconds);  // 0: none
  void SetMaxBodyBytes(uint64_t bytes);
  void SetHttpVersion(HttpVersion version);
  // Called once on the worker thread when the request completes.
  void SetCompletionHandler(std::function<void(WebRequest&)> handler);

  // Starts the transfer; later calls do nothing.
  void Send();
  // Ends a transfer in flight; it completes with an error.
  void Abort();
  // Blocks until done or `seconds` have passed; true when done.
  bool Wait(double seconds) const;

  bool isDone() const override;
  float progress() const override { return downloadProgress(); }
  float downloadProgress() const;
  uint64_t downloadedBytes() const;
  const std::string& method() const;
  const std::string& url() const;

  // Results, meaningful once done.
  long responseCode() const;
  // "" on success; the transport's error text, or the status line of an
  // HTTP error answer (status 400 and above).
  std::string error() const;
  // Case-insensitive lookup of the last answer's header.
  std::optional<std::string> GetResponseHeader(const std::string& name) const;
  std::map<std::string, std::string> GetResponseHeaders() const;
  // The body received into memory (empty until done, or for file downloads).
  const std::vector<uint8_t>& data() const;
  std::string text() const;

  struct Impl;

 private:
  std::shared_ptr<Impl> impl_;
};

}  // namespace engine
