#include "net/net_package.h"

#include "engine/player.h"
#include "engine/web_request.h"
#include "net/net_reader.h"

std::shared_ptr<SocketPackage> SocketPackage::FromReader(std::shared_ptr<NetReader> reader) {
  auto package = std::make_shared<SocketPackage>();
  package->MsgId = reader->RmId();
  package->ActionId = reader->ActionId();
  package->ErrorCode = reader->StatusCode();
  package->ErrorMsg = reader->Description();
  package->Reader = std::move(reader);
  return package;
}

std::optional<std::string> HttpPackage::error() const {
  if (IsOverTime) return std::string("http request over time");
  if (!WwwObject) return std::nullopt;
  std::string text = WwwObject->error();
  if (text.empty()) return std::nullopt;
  return text;
}

Bytes HttpPackage::DecodeBody(const Bytes& body, const std::optional<std::string>& contentEncoding) {
  engine::Player* player = engine::Player::Current();
  bool stackDecodes = player && player->application().platform() == engine::RuntimePlatform::IOS;
  if (!stackDecodes && contentEncoding && *contentEncoding == "gzip") return NetReader::Decompression(body);
  return body;
}

Bytes HttpPackage::GetResponse() const {
  if (!WwwObject) return {};
  return DecodeBody(WwwObject->data(), WwwObject->GetResponseHeader("CONTENT-ENCODING"));
}
