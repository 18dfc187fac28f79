#include "net/net_writer.h"

#include <openssl/evp.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

void AppendLE32(Bytes& out, int32_t v) {
  uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

std::string HexMd5(const void* data, size_t size) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(data, size, digest, &len, EVP_md5(), nullptr);
  static const char kHex[] = "0123456789abcdef";
  std::string out(len * 2, '0');
  for (unsigned i = 0; i < len; ++i) {
    out[2 * i] = kHex[digest[i] >> 4];
    out[2 * i + 1] = kHex[digest[i] & 15];
  }
  return out;
}

bool CopiedAsIs(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         (c != 0 && std::strchr("()*-._~", c) != nullptr);  // strchr finds the terminator too
}

template <class T>
void AppendNumber(std::string& out, T value) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, r.ptr);
}

}  // namespace

NetWriter::NetWriter() { ResetData(); }

void NetWriter::ResetData() {
  head_.reset();
  body_.reset();
  postText_.clear();
  params_ = "MsgId=";
  AppendNumber(params_, counter_);
  params_ += "&Sid=" + sessionId_ + "&Uid=";
  AppendNumber(params_, userId_);
  params_ += "&St=" + serverTime_;
  counter_ = NextMsgId(counter_);
}

void NetWriter::SetSessionID(const std::optional<std::string>& sessionId) {
  if (!sessionId) return;
  sessionId_ = *sessionId;
  ResetData();
}

void NetWriter::SetStime(const std::optional<std::string>& serverTime) {
  if (!serverTime) return;
  serverTime_ = *serverTime;
  ResetData();
}

void NetWriter::SetUserID(uint64_t userId) {
  userId_ = userId;
  ResetData();
}

void NetWriter::WriteInt32(std::string_view key, int32_t value) {
  params_.append("&").append(key).append("=");
  AppendNumber(params_, value);
}

void NetWriter::WriteFloat(std::string_view key, float value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.7G", static_cast<double>(value));
  std::string text = buf;
  if (std::isnan(value)) text = "NaN";
  else if (std::isinf(value)) text = value > 0 ? "Infinity" : "-Infinity";
  params_.append("&").append(key).append("=").append(text);
}

void NetWriter::WriteInt64(std::string_view key, uint64_t value) {
  params_.append("&").append(key).append("=");
  AppendNumber(params_, value);
}

void NetWriter::WriteWord(std::string_view key, uint16_t value) {
  params_.append("&").append(key).append("=");
  AppendNumber(params_, value);
}

void NetWriter::WriteString(std::string_view key, const std::optional<std::string>& text) {
  if (!text) return;
  params_.append("&").append(key).append("=").append(url_encode(*text));
}

std::string NetWriter::GetMd5String(std::string_view text) { return HexMd5(text.data(), text.size()); }
std::string NetWriter::GetMd5String(const Bytes& data) { return HexMd5(data.data(), data.size()); }

std::string NetWriter::url_encode(std::string_view text) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size() * 3);
  for (char ch : text) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c == ' ') {
      out += '+';
    } else if (CopiedAsIs(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

Bytes NetWriter::GetDataBuffer() const {
  if (!head_ || !body_) return {};
  Bytes out;
  out.reserve(4 + head_->size() + body_->size());
  AppendLE32(out, static_cast<int32_t>(head_->size()));
  out.insert(out.end(), head_->begin(), head_->end());
  out.insert(out.end(), body_->begin(), body_->end());
  return out;
}

Bytes NetWriter::PostData() {
  Bytes result;
  if (head_ && !head_->empty()) {
    result = GetDataBuffer();
  } else {
    std::string signedText = params_ + "&sign=" + GetMd5String(params_ + md5Key_);
    postText_ = (IsSocket ? "?d=" : "d=") + url_encode(signedText);
    result.assign(postText_.begin(), postText_.end());
  }
  if (IsSocket) {
    Bytes framed;
    framed.reserve(result.size() + 4);
    AppendLE32(framed, static_cast<int32_t>(result.size()));
    framed.insert(framed.end(), result.begin(), result.end());
    return framed;
  }
  return result;
}
