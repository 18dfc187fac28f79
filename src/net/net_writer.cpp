/*
 * Collects request parameters as one text, then signs and escapes it, or frames a raw head and
 * body instead. ResetData starts the text with the message id, session, user and time. The
 * session, time and user setters call it, so they must come before the Write calls, or the
 * parameters written so far are lost. PostData takes the raw form when a non-empty head is set and
 * the text form otherwise, and on a socket puts a length in front.
 */
#include "net/net_writer.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "net/crypto/md5_utils.h"

namespace {

void AppendLE32(Bytes& out, int32_t v) {
  uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

// Bytes copied as they are by the URL escaping: letters, digits and ( ) * - . _ ~.
constexpr std::array<bool, 256> kCopiedAsIs = [] {
  std::array<bool, 256> t{};
  for (int c = 'a'; c <= 'z'; ++c) t[c] = true;
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = true;
  for (int c = '0'; c <= '9'; ++c) t[c] = true;
  for (char c : std::string_view("()*-._~")) t[static_cast<unsigned char>(c)] = true;
  return t;
}();

// Appends the URL escape of `text` to `out`.
void AppendEscaped(std::string& out, std::string_view text) {
  static const char kHex[] = "0123456789abcdef";
  // Worst case: every byte turns into a three-character escape.
  out.reserve(out.size() + text.size() * 3);
  for (char ch : text) {
    unsigned char c = static_cast<unsigned char>(ch);
    // A space becomes a plus sign and any other unlisted byte a lower-case hex escape: `a b&c`
    // gives `a+b%26c`.
    if (c == ' ') {
      out += '+';
    } else if (kCopiedAsIs[c]) {
      out += static_cast<char>(c);
    } else {
      const char escape[3] = {'%', kHex[c >> 4], kHex[c & 15]};
      out.append(escape, 3);
    }
  }
}

template <class T>
void AppendNumber(std::string& out, T value) {
  // The longest value, a 64-bit unsigned one, has 20 digits, so to_chars cannot run out of room
  // and its error code is not looked at.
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
  // The id just written is used up, so MsgId() already reports the next one: a new writer's text
  // says MsgId=1 while the counter is 2.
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
  const char* text = buf;
  // The %G format would spell these NAN and INF, so they get their own texts.
  if (std::isnan(value)) text = "NaN";
  else if (std::isinf(value)) text = value > 0 ? "Infinity" : "-Infinity";
  else std::snprintf(buf, sizeof buf, "%.7G", static_cast<double>(value));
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
  params_.append("&").append(key).append("=");
  AppendEscaped(params_, *text);
}

std::string NetWriter::GetMd5String(std::string_view text) {
  return crypto::Md5Hex(crypto::AsBytes(text));
}
std::string NetWriter::GetMd5String(const Bytes& data) { return crypto::Md5Hex(crypto::ByteView(data.data(), data.size())); }

std::string NetWriter::url_encode(std::string_view text) {
  std::string out;
  AppendEscaped(out, text);
  return out;
}

Bytes NetWriter::GetDataBuffer() const {
  // Both parts must have been set; an empty body counts as set.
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
    // The digest covers the text and the key, fed in two pieces; the signed
    // text is escaped straight into the post text.
    const std::string sign = crypto::Md5Hex({crypto::AsBytes(params_), crypto::AsBytes(md5Key_)});
    postText_.assign(IsSocket ? "?d=" : "d=");
    // Values from WriteString are escaped a second time here: text `a b` under key `k` is held as
    // `k=a+b`, signed in that form and sent as `k%3Da%2Bb`.
    AppendEscaped(postText_, params_);
    // Becomes `%26sign%3D`, so the signature stays inside the value of `d`.
    AppendEscaped(postText_, "&sign=");
    postText_ += sign;  // hex digits need no escaping
    result.reserve(postText_.size() + (IsSocket ? 4 : 0));
    if (IsSocket) AppendLE32(result, static_cast<int32_t>(postText_.size()));
    result.insert(result.end(), postText_.begin(), postText_.end());
    return result;
  }
  // This length covers the head's own length field as well: a 3-byte head and a 5-byte body give
  // 12, and 16 bytes on the wire.
  if (IsSocket) {
    Bytes framed;
    framed.reserve(result.size() + 4);
    AppendLE32(framed, static_cast<int32_t>(result.size()));
    framed.insert(framed.end(), result.begin(), result.end());
    return framed;
  }
  return result;
}
