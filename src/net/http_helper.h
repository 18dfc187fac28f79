#pragma once
// Plain HTTP exchanges with other web services (not the game protocol).
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace engine {
class WebRequest;
}

class HttpHelper {
 public:
  using HttpRequestCallback = std::function<void(bool success, const std::string& text)>;

  struct RequestParam {
    std::string PostData;
    HttpRequestCallback Callback;
    std::shared_ptr<engine::WebRequest> Request;
  };

  // Blocking; the trimmed answer text, or none (with a warning) on any failure.
  static std::optional<std::string> PostDataToUrl(const std::string& url, const std::string& text);
  static std::optional<std::string> PostJsonToUrl(const std::string& url, const std::string& text);
  static std::optional<std::string> PostToUrl(const std::string& url, const std::string& text,
                                              const std::string& contentType);
  static std::optional<std::string> GetFromUrl(const std::string& url);
  // The callback runs once, on the web service's thread; code that touches
  // scripts or scene objects hands its work to the main thread from there.
  static void PostAsync(const std::string& url, const std::string& text, const std::string& contentType,
                        HttpRequestCallback callback);

  static constexpr int kTimeoutSeconds = 100;
};
