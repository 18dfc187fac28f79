/*
 * Fills socket packages from their readers and gives HTTP packages one rule for error text and
 * body. GetResponse prefers a body stored by SetResponse, so the gunzipping can be done beforehand
 * with DecodeBodyAsync.
 */
#include "net/net_package.h"

#include "engine/player.h"
#include "engine/web_request.h"
#include "net/net_reader.h"

// The reader must not be null, and its head must be parsed already, since the fields are copied
// once. The move comes last because it leaves the parameter null.
std::shared_ptr<SocketPackage> SocketPackage::FromReader(std::shared_ptr<NetReader> reader) {
  auto package = std::make_shared<SocketPackage>();
  package->MsgId = reader->RmId();
  package->ActionId = reader->ActionId();
  package->ErrorCode = reader->StatusCode();
  package->ErrorMsg = reader->Description();
  package->Reader = std::move(reader);
  return package;
}

// Over time wins over the request's own error, and a package without a request has no error.
std::optional<std::string> HttpPackage::error() const {
  if (IsOverTime) return std::string("http request over time");
  if (!WwwObject) return std::nullopt;
  std::string text = WwwObject->error();
  if (text.empty()) return std::nullopt;
  return text;
}

namespace {

bool MustInflate(const std::optional<std::string>& contentEncoding) {
  // Without a running player the platform is unknown, and the body is gunzipped as on platforms
  // other than iOS.
  engine::Player* player = engine::Player::Current();
  bool stackDecodes = player && player->application().platform() == engine::RuntimePlatform::IOS;
  return !stackDecodes && contentEncoding && *contentEncoding == "gzip";
}

}  // namespace

Bytes HttpPackage::DecodeBody(const Bytes& body, const std::optional<std::string>& contentEncoding) {
  return MustInflate(contentEncoding) ? NetReader::Decompression(body) : body;
}

std::future<Bytes> HttpPackage::DecodeBodyAsync(const engine::WebRequest& request) {
  // The body is read only once the request is done, so the worker may read it
  // while the request lives; the routine holding the request awaits the worker.
  if (MustInflate(request.GetResponseHeader("CONTENT-ENCODING")))
    return std::async(std::launch::async, [&body = request.data()] { return NetReader::Decompression(body); });
  // Nothing to inflate: a copy of the body goes into a future that is ready at once, so callers
  // wait the same way in both cases.
  std::promise<Bytes> ready;
  ready.set_value(request.data());
  return ready.get_future();
}

Bytes HttpPackage::GetResponse() const {
  if (decoded_) return *decoded_;
  // No request yet, so the body is empty rather than an error.
  if (!WwwObject) return {};
  return DecodeBody(WwwObject->data(), WwwObject->GetResponseHeader("CONTENT-ENCODING"));
}
