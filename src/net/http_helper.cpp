/*
 * Makes HTTP exchanges in two ways. The blocking helpers build a request and pass it to Exchange,
 * which sends it, waits and returns trimmed text or none. PostAsync returns after sending and
 * leaves the result to a completion handler.
 */
#include "net/http_helper.h"

#include <strings.h>

#include "engine/web_request.h"
#include "util/log_utils.h"

namespace {

std::string Trim(const std::string& s) {
  const char* ws = " \t\r\n\f\v";
  size_t a = s.find_first_not_of(ws);
  // Text of nothing but whitespace becomes an empty string, which still counts as an answer,
  // unlike nullopt.
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(ws);
  return s.substr(a, b - a + 1);
}

std::optional<std::string> Exchange(const std::shared_ptr<engine::WebRequest>& request) {
  request->SetRequestHeader("Connection", "close");
  request->SetTimeoutSeconds(HttpHelper::kTimeoutSeconds);
  request->Send();
  // Waits five seconds longer than the request's own timeout, 105 against 100, so that timeout can
  // end the request with its own error first.
  request->Wait(HttpHelper::kTimeoutSeconds + 5);
  // An unfinished request gets a text of its own, because an empty error means success below.
  std::string error = request->isDone() ? request->error() : "request did not complete";
  if (!error.empty()) {
    LogUtils::LogWarning("{0}", error);
    return std::nullopt;
  }
  return Trim(request->text());
}

bool IsHttps(const std::string& url) { return url.size() >= 5 && strncasecmp(url.c_str(), "https", 5) == 0; }

}  // namespace

std::optional<std::string> HttpHelper::PostDataToUrl(const std::string& url, const std::string& text) {
  return PostToUrl(url, text, "application/x-www-form-urlencoded");
}

std::optional<std::string> HttpHelper::PostJsonToUrl(const std::string& url, const std::string& text) {
  return PostToUrl(url, text, "application/json");
}

std::optional<std::string> HttpHelper::PostToUrl(const std::string& url, const std::string& text,
                                                 const std::string& contentType) {
  auto request = engine::WebRequest::Post(url, std::vector<uint8_t>(text.begin(), text.end()), contentType);
  request->SetHttpVersion(engine::WebRequest::HttpVersion::Http11);
  return Exchange(request);
}

std::optional<std::string> HttpHelper::GetFromUrl(const std::string& url) {
  auto request = engine::WebRequest::Get(url);
  // GET switches to HTTP/1.0 for https addresses, while PostToUrl sets 1.1 whatever the scheme.
  if (IsHttps(url)) request->SetHttpVersion(engine::WebRequest::HttpVersion::Http10);
  return Exchange(request);
}

void HttpHelper::PostAsync(const std::string& url, const std::string& text, const std::string& contentType,
                           HttpRequestCallback callback) {
  auto param = std::make_shared<RequestParam>();
  param->PostData = text;
  param->Callback = std::move(callback);
  param->Request = engine::WebRequest::Post(url, std::vector<uint8_t>(text.begin(), text.end()), contentType);
  // The handler keeps the request alive until it has run; the web service
  // releases the handler, and with it the request, after the call.
  param->Request->SetCompletionHandler([param](engine::WebRequest& request) {
    std::string error = request.error();
    // Moved out of param, so the callback and what it captured are released when this call ends.
    HttpRequestCallback cb = std::move(param->Callback);
    if (cb) {
      if (error.empty()) cb(true, request.text());
      else cb(false, error);
    }
  });
  param->Request->Send();
}
