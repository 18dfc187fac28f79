/*
 * Splits one received package into header and body through the formater, then hands the body out
 * as typed fields in the order they are read. A position in the body and a stack of open records
 * move together: a field read needs room in both the body and the innermost record. One that does
 * not fit logs a line and gives a neutral value. RecordBegin and RecordEnd must be paired, since
 * closing a record skips its unread rest and charges it to the record around it.
 */
#include "net/net_reader.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <ctime>

#include "net/zlib_gzip.h"
#include "util/log_utils.h"

namespace {

// The two log texts of a field: `bounds` for a body that is too short, `record` for a body that
// has the bytes while the open record does not.
struct FieldMessages {
  const char* bounds;
  const char* record;
};

// Indexed by NetReader::Field.
constexpr FieldMessages kMessages[] = {
    {" Failed: 长度越界  NetReader: getBYTE ", " Failed: 记录长度越界 NetReader: getBYTE"},
    {" Failed: 长度越界  NetReader: getSByte ", " Failed: 记录长度越界 NetReader: getSByte"},
    {" Failed: 长度越界 NetReader: getShort", " Failed: 记录长度越界 NetReader: getShort"},
    {" Failed: 长度越界 NetReader: getUShort", " Failed: 记录长度越界 NetReader: getUShort"},
    {" Failed: 长度越界 NetReader: getInt", " Failed: 记录长度越界 NetReader: getInt"},
    {" Failed: 长度越界 NetReader: getUInt", " Failed: 记录长度越界 NetReader: getUInt"},
    {" Failed: 长度越界 NetReader: getFloat", " Failed: 记录长度越界 NetReader: getFloat"},
    {" Failed: 长度越界 NetReader: getDouble", " Failed: 记录长度越界 NetReader: getDouble"},
    {" Failed: 长度越界 NetReader: getULong", " Failed: 记录长度越界 NetReader: getULong"},
    {" Failed: 长度越界 NetReader: readInt64", " Failed: 记录长度越界 NetReader: readInt64"},
    {" Failed: 长度越界 NetReader: getDateTime", " Failed: 记录长度越界 NetReader: getDateTime"},
    {" Failed: 长度越界 NetReader: getString", " Failed: 记录长度越界 NetReader: getString"},
    {" Failed: 长度越界 NetReader: readBytes", " Failed: 记录长度越界 NetReader: readBytes"},
};

}  // namespace

NetReader::NetReader(std::shared_ptr<IHeadFormater> formater) : formater_(std::move(formater)) {}

bool NetReader::PushNetStream(const Bytes& data, NetworkType type, ResponseContentType contentType) {
  // Cleared before parsing, so after a failed push Success() is false and StatusCode() is 10000.
  head_.reset();
  data_.reset();
  if (!formater_) return false;
  if (contentType == ResponseContentType::Json) {
    std::string text(data.begin(), data.end());
    LogUtils::Log("response json:{0}", text);
    std::optional<PackageHead> head;
    std::optional<std::string> body;
    if (!formater_->TryParse(text, type, head, body)) {
      LogUtils::LogError(" Failed: NetReader's pushNetStream parse error.");
      return false;
    }
    SetBuffer({});
    head_ = std::move(head);
    data_ = std::move(body);
    LogUtils::Log("parse json ok.{0}", head_->Description);
    return true;
  }
  std::optional<PackageHead> head;
  std::optional<Bytes> body;
  if (!formater_->TryParse(data, head, body)) {
    LogUtils::LogError(" Failed: NetReader's pushNetStream parse head error: buffer Length {0}", data.size());
    return false;
  }
  head_ = std::move(head);
  SetBuffer(body ? std::move(*body) : Bytes{});
  return true;
}

void NetReader::SetBuffer(Bytes body) {
  buffer_ = std::move(body);
  pos_ = 0;
  records_.clear();
}

Bytes NetReader::Decompression(const Bytes& data) {
  std::string error;
  std::optional<Bytes> out = net_gzip::Gunzip(data.data(), data.size(), net_gzip::InflateLimit(), &error);
  if (!out) {
    LogUtils::LogError("NetReader decompression failed ({0} bytes): {1}", data.size(), error);
    return {};
  }
  return std::move(*out);
}

const uint8_t* NetReader::Take(int64_t width, Field field) {
  // The sums are done in 64 bits, so a huge length cannot wrap past the check, and a negative one
  // fails here too. With RecordSize 10 and RecordReadSize 8, a width of 2 fits and 3 does not.
  if (width >= 0 && int64_t(buffer_.size()) - pos_ >= width &&
      (records_.empty() || int64_t(records_.back().RecordReadSize) + width <= records_.back().RecordSize)) {
    static const uint8_t kNothing = 0;  // a zero-width read of an empty body still succeeds
    const uint8_t* at = buffer_.empty() ? &kNothing : buffer_.data() + pos_;
    pos_ += width;
    if (!records_.empty()) records_.back().RecordReadSize += static_cast<int32_t>(width);
    return at;
  }
  TakeFailed(width, field);
  return nullptr;
}

void NetReader::TakeFailed(int64_t width, Field field) {
  const FieldMessages& m = kMessages[static_cast<size_t>(field)];
  bool inBody = width >= 0 && int64_t(buffer_.size()) - pos_ >= width;
  // Past the body nothing moves; past the open record the bytes are consumed but not counted.
  if (inBody) pos_ += width;
  const char* text = inBody ? m.record : m.bounds;
  if (field == Field::Int) LogUtils::Log("{0}{1}", text, ActionId());
  else LogUtils::Log("{0}", text);
}

// The field is a signed 64-bit count of seconds since the Unix epoch, shown in the device's time
// zone. tm counts years from 1900 and months from 0, hence the two offsets.
NetDateTime NetReader::GetDateTime() {
  const uint8_t* at = Take(8, Field::DateTime);
  if (!at) return NetDateTime::MinValue();
  int64_t seconds;
  std::memcpy(&seconds, at, 8);
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  if (!localtime_r(&t, &tm)) return NetDateTime::MinValue();
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::optional<std::string> NetReader::GetString(int32_t length) {
  const uint8_t* at = Take(length, Field::String);
  if (!at) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(at), size_t(length));
}

std::optional<Bytes> NetReader::ReadBytes(int32_t length) {
  // Tells apart the two failures that Take reports as null: an unmoved position means a body too
  // short or a negative length.
  int64_t before = pos_;
  const uint8_t* at = Take(length, Field::Bytes);
  if (!at) {
    if (pos_ != before) return Bytes{};  // consumed past the record: an empty array
    return std::nullopt;
  }
  return Bytes(at, at + length);
}

// Reads a big-endian integer: bytes 00 00 00 05 leave GetInt as 0x05000000 and swap to 5. A failed
// read stays 0.
int32_t NetReader::ReverseInt() { return static_cast<int32_t>(__builtin_bswap32(static_cast<uint32_t>(GetInt()))); }

uint8_t NetReader::GetRecordNumber() {
  if (pos_ >= int64_t(buffer_.size())) {
    LogUtils::Log(" Failed: 长度越界 NetReader: getRecordNumber");
    return 0;
  }
  return buffer_[static_cast<size_t>(pos_++)];
}

bool NetReader::RecordBegin() {
  if (int64_t(buffer_.size()) - pos_ < 4) {
    LogUtils::Log(" Failed: 长度越界 NetReader: recordBegin ");
    return false;
  }
  // Read while the outer record is still on top, so the size bytes count against that one; the new
  // record then starts with 4 already read.
  int32_t size = GetInt();
  records_.push_back({size, 4});
  // A size of 4 is a record without content. It has been pushed even when this returns false, so
  // RecordEnd is still due.
  return size > 4;
}

void NetReader::RecordEnd() {
  if (records_.empty()) return;
  RECORDINFO top = records_.back();
  records_.pop_back();
  // A declared size below 4 skips nothing; a size past the body stops at its end.
  int64_t skip = std::max<int64_t>(0, int64_t(top.RecordSize) - top.RecordReadSize);
  pos_ = std::min<int64_t>(int64_t(buffer_.size()), pos_ + skip);
  if (!records_.empty()) {
    // The outer record has already counted the four size bytes and gets only the rest: with 8 read
    // outside and an inner size of 10 it goes to 14, however much of the inner one was read.
    int64_t counted = int64_t(records_.back().RecordReadSize) + std::max<int32_t>(0, top.RecordSize - 4);
    records_.back().RecordReadSize = static_cast<int32_t>(std::min<int64_t>(counted, INT32_MAX));
  }
}
