#pragma once
// One request/response in flight, in its socket and HTTP forms.
#include <any>
#include <future>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "net/net_types.h"

class GameAction;
class NetReader;
namespace engine {
class WebRequest;
}

class NetPackage {
 public:
  virtual ~NetPackage() = default;
  int32_t ActionId = 0;
  std::shared_ptr<GameAction> Action;
  bool IsOverTime = false;
  std::string ErrorMsg;
  int32_t ErrorCode = 0;
  std::any UserData;
  std::shared_ptr<NetReader> Reader;
};

class SocketPackage : public NetPackage {
 public:
  int32_t MsgId = 0;
  bool HasLoading = false;

  // The package of a received answer, filled from its reader.
  static std::shared_ptr<SocketPackage> FromReader(std::shared_ptr<NetReader> reader);
};

class HttpPackage : public NetPackage {
 public:
  std::shared_ptr<engine::WebRequest> WwwObject;

  // "http request over time" when over time, else the web request's error text.
  std::optional<std::string> error() const;
  // The body, gunzipped when the answer's CONTENT-ENCODING is exactly "gzip"
  // (except on iOS, whose HTTP stack has already decoded it).
  Bytes GetResponse() const;
  // The rule of GetResponse over a received body and its encoding header.
  static Bytes DecodeBody(const Bytes& body, const std::optional<std::string>& contentEncoding);
  // GetResponse's rule for a completed request, gunzipping on a worker thread
  // so that a large answer does not hold up frames; ready at once when there
  // is nothing to inflate. Call on the main thread.
  static std::future<Bytes> DecodeBodyAsync(const engine::WebRequest& request);
  // Keeps an already decoded body, which GetResponse then returns.
  void SetResponse(Bytes decoded) { decoded_ = std::move(decoded); }

 private:
  std::optional<Bytes> decoded_;
};
