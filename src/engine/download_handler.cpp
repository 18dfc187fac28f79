/*
 * Gathers a script's method, URL, headers and body, then turns them into a WebRequest when Send is
 * called. Completion is noticed by polling: the first isDone call that finds the transfer over
 * runs Finish, which hands error and body to the download handler. A texture handler keeps the raw
 * bytes and decodes them only when texture() is asked for. A refused file target leaves no
 * WebRequest behind, only the reason in refused_.
 */
#include "engine/download_handler.h"

#include <filesystem>

#include "engine/player.h"
#include "engine/render/texture.h"
#include "engine/web_request.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// The absolute form of `path` when it lies inside `folder`; "" otherwise.
std::string InsideFolder(const std::string& folder, const std::string& path) {
  if (folder.empty() || path.empty()) return {};
  const fs::path base = fs::weakly_canonical(fs::path(folder));
  // A relative path is taken from the folder, not from the process's working directory. Resolving
  // ".." before the comparison matters: with folder /data, "a/../../x" becomes /x, whose relative
  // form "../x" is rejected below.
  const fs::path full = fs::weakly_canonical(fs::path(path).is_absolute() ? fs::path(path) : base / path);
  const auto rel = full.lexically_relative(base);
  if (rel.empty() || *rel.begin() == "..") return {};
  return full.string();
}

}  // namespace

std::shared_ptr<Texture2D> DownloadHandler::texture() const {
  if (!decoded_ && done_ && kind == Kind::Texture) {
    // Set before decoding, so a body that fails to decode is not tried again on later calls.
    decoded_ = true;
    texture_ = Texture2D::FromPNG(data_, path.empty() ? "download" : path);
  }
  return texture_;
}

std::shared_ptr<ScriptWebRequest> ScriptWebRequest::Make(std::string method, std::string url) {
  std::shared_ptr<ScriptWebRequest> r(new ScriptWebRequest);
  r->method_ = std::move(method);
  r->url_ = std::move(url);
  r->downloadHandler = std::make_shared<DownloadHandlerBuffer>();
  return r;
}

void ScriptWebRequest::SetRequestHeader(const std::string& name, const std::string& value) {
  headers_.emplace_back(name, value);
}

void ScriptWebRequest::SetUploadData(std::vector<uint8_t> body, std::string contentType) {
  body_ = std::move(body);
  contentType_ = std::move(contentType);
}

void ScriptWebRequest::Send() {
  // refused_ is tested too because a refusal resets request_, which alone would let a second call
  // start over.
  if (request_ || !refused_.empty()) return;
  request_ = std::make_shared<WebRequest>(method_, url_);
  for (const auto& [k, v] : headers_) request_->SetRequestHeader(k, v);
  if (!contentType_.empty()) request_->SetRequestHeader("Content-Type", contentType_);
  // POST and PUT hand over their body even when it is empty; other methods do so only when there
  // is one.
  if (!body_.empty() || method_ == "POST" || method_ == "PUT") request_->SetUploadData(body_);
  if (timeout > 0) request_->SetTimeoutSeconds(timeout);
  if (downloadHandler && downloadHandler->kind == DownloadHandler::Kind::File) {
    Player* p = Player::Current();
    const std::string target = InsideFolder(p ? p->application().persistentDataPath() : "", downloadHandler->path);
    if (target.empty()) {
      refused_ = "the download file '" + downloadHandler->path + "' is not inside the persistent folder";
      request_.reset();
      return;
    }
    std::error_code ec;
    fs::create_directories(fs::path(target).parent_path(), ec);
    request_->SetDownloadFile(target);
  }
  request_->Send();
}

void ScriptWebRequest::Abort() {
  if (request_) request_->Abort();
}

bool ScriptWebRequest::isDone() const {
  // A refusal counts as done, so a coroutine yielding this request resumes instead of waiting
  // forever.
  if (!refused_.empty()) return true;
  if (!request_ || !request_->isDone()) return false;
  Finish();
  return true;
}

float ScriptWebRequest::progress() const { return request_ ? request_->downloadProgress() : 0; }

void ScriptWebRequest::Finish() const {
  if (finished_ || !downloadHandler) return;
  finished_ = true;
  DownloadHandler& h = *downloadHandler;
  h.done_ = true;
  h.error_ = request_->error();
  if (h.kind == DownloadHandler::Kind::File) return;
  // The limit is inclusive: at the default, 67108864 bytes are kept, while one more leaves data_
  // empty and sets the error.
  if (request_->data().size() > DownloadHandler::maxBytes) {
    h.error_ = "the body of " + std::to_string(request_->data().size()) + " bytes is more than the limit of " +
               std::to_string(DownloadHandler::maxBytes);
    return;
  }
  h.data_ = request_->data();
}

long ScriptWebRequest::responseCode() const { return request_ && request_->isDone() ? request_->responseCode() : 0; }

uint64_t ScriptWebRequest::downloadedBytes() const { return request_ ? request_->downloadedBytes() : 0; }

std::string ScriptWebRequest::error() const {
  if (!refused_.empty()) return refused_;
  if (!request_ || !request_->isDone()) return {};
  // The handler's error goes first, since an oversized body is an error only there.
  if (downloadHandler && !downloadHandler->error().empty()) return downloadHandler->error();
  return request_->error();
}

std::string ScriptWebRequest::GetResponseHeader(const std::string& name) const {
  if (!request_ || !request_->isDone()) return {};
  return request_->GetResponseHeader(name).value_or("");
}

}  // namespace engine
