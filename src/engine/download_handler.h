#pragma once
// Web requests as scripts make them: a WebRequest plus a download handler
// saying where the body goes — into memory (text and bytes), into a file, or
// decoded into a texture. The request is an AsyncOperation, so a routine or
// a script coroutine waits on it by yielding it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/routine.h"

namespace engine {

class Texture2D;
class WebRequest;

class DownloadHandler {
 public:
  enum class Kind { Buffer, File, Texture };
  // Largest body a memory or texture handler keeps (a setting; default 64 MiB).
  static inline size_t maxBytes = 64u << 20;

  explicit DownloadHandler(Kind kind, std::string path = {}) : kind(kind), path(std::move(path)) {}
  virtual ~DownloadHandler() = default;
  const Kind kind;
  const std::string path;  // File: where the body is written

  bool isDone() const { return done_; }
  const std::vector<uint8_t>& data() const { return data_; }
  std::string text() const { return {data_.begin(), data_.end()}; }
  // Texture: the decoded image, or null when the body is not a PNG.
  std::shared_ptr<Texture2D> texture() const;
  const std::string& error() const { return error_; }

 private:
  friend class ScriptWebRequest;
  bool done_ = false;
  std::vector<uint8_t> data_;
  std::string error_;
  mutable std::shared_ptr<Texture2D> texture_;
  mutable bool decoded_ = false;
};

// The three handlers, as scripts name them.
struct DownloadHandlerBuffer final : DownloadHandler {
  DownloadHandlerBuffer() : DownloadHandler(Kind::Buffer) {}
};
struct DownloadHandlerFile final : DownloadHandler {
  explicit DownloadHandlerFile(std::string path) : DownloadHandler(Kind::File, std::move(path)) {}
};
struct DownloadHandlerTexture final : DownloadHandler {
  DownloadHandlerTexture() : DownloadHandler(Kind::Texture) {}
};

class ScriptWebRequest final : public AsyncOperation, public std::enable_shared_from_this<ScriptWebRequest> {
 public:
  // Files downloaded by scripts stay inside this folder (the persistent folder).
  static std::shared_ptr<ScriptWebRequest> Make(std::string method, std::string url);

  std::shared_ptr<DownloadHandler> downloadHandler;
  int timeout = 0;  // seconds, 0: none
  void SetRequestHeader(const std::string& name, const std::string& value);
  void SetUploadData(std::vector<uint8_t> body, std::string contentType);

  // Starts the transfer (once). A file handler whose path leaves the
  // persistent folder fails the request at once.
  void Send();
  void Abort();

  bool isDone() const override;
  float progress() const override;
  const std::string& url() const { return url_; }
  const std::string& method() const { return method_; }
  long responseCode() const;
  uint64_t downloadedBytes() const;
  std::string error() const;
  std::string GetResponseHeader(const std::string& name) const;

 private:
  ScriptWebRequest() = default;
  void Finish() const;
  std::string method_, url_;
  std::vector<std::pair<std::string, std::string>> headers_;
  std::vector<uint8_t> body_;
  std::string contentType_;
  std::shared_ptr<WebRequest> request_;
  std::string refused_;  // why Send refused to start
  mutable bool finished_ = false;
};

}  // namespace engine
