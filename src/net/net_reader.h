#pragma once
// NetReader: one received package — its parsed header and a little-endian
// body read field by field, with nested length-prefixed records. Short or
// malformed bodies give neutral values and a log line, never a failure.
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/head_formater.h"
#include "net/net_types.h"
#include "net/package_head.h"

struct RECORDINFO {
  int32_t RecordSize = 0;      // declared size, its own 4 size bytes included
  int32_t RecordReadSize = 4;  // bytes consumed so far
};

// A local calendar date-time; the minimum date is 0001-01-01 00:00:00.
struct NetDateTime {
  int Year = 1, Month = 1, Day = 1, Hour = 0, Minute = 0, Second = 0;
  bool operator==(const NetDateTime&) const = default;
  static NetDateTime MinValue() { return {}; }
};

class NetReader {
 public:
  explicit NetReader(std::shared_ptr<IHeadFormater> formater);

  bool PushNetStream(const Bytes& data, NetworkType type, ResponseContentType contentType);
  void SetBuffer(Bytes body);
  // The gunzipped bytes; empty (and an error line) when they are not gzip.
  static Bytes Decompression(const Bytes& data);

  bool Success() const { return head_ && head_->StatusCode == 0; }
  int32_t StatusCode() const { return head_ ? head_->StatusCode : 10000; }
  std::string Description() const { return head_ ? head_->Description : std::string(); }
  std::string StrTime() const { return head_ ? head_->StrTime : std::string(); }
  int32_t ActionId() const { return head_ ? head_->ActionId : 0; }
  int32_t RmId() const { return head_ ? head_->MsgId : 0; }
  const Bytes& Buffer() const { return buffer_; }
  const std::optional<PackageHead>& Head() const { return head_; }
  // The JSON form's Data member as JSON text (see net/read_value.h).
  const std::optional<std::string>& Data() const { return data_; }
  int32_t Position() const { return static_cast<int32_t>(pos_); }

  uint8_t GetByte() { return Read<uint8_t>(Field::Byte); }
  int8_t GetSByte() { return Read<int8_t>(Field::SByte); }
  int16_t GetShort() { return Read<int16_t>(Field::Short); }
  uint16_t GetUShort() { return Read<uint16_t>(Field::UShort); }
  int32_t GetInt() { return Read<int32_t>(Field::Int); }
  uint32_t GetUInt() { return Read<uint32_t>(Field::UInt); }
  float GetFloat() { return Read<float>(Field::Float); }
  double GetDouble() { return Read<double>(Field::Double); }
  uint64_t GetULong() { return Read<uint64_t>(Field::ULong); }
  int64_t ReadInt64() { return Read<int64_t>(Field::Int64); }
  int64_t GetLong() { return ReadInt64(); }
  NetDateTime GetDateTime();
  std::optional<std::string> GetString(int32_t length);
  std::optional<Bytes> ReadBytes(int32_t length);

  std::optional<std::string> ReadString() { return GetString(GetInt()); }
  std::optional<Bytes> ReadBytes() { return ReadBytes(GetInt()); }
  int32_t ReverseInt();
  std::optional<std::string> ReadReverseString() { return GetString(ReverseInt()); }
  uint8_t GetRecordNumber();

  bool RecordBegin();
  void RecordEnd();
  size_t RecordDepth() const { return records_.size(); }

  enum class Field : uint8_t {
    Byte, SByte, Short, UShort, Int, UInt, Float, Double, ULong, Int64, DateTime, String, Bytes
  };

 private:
  // A small field: the common case (the body holds it and the open record,
  // if any, has room) is inline, everything else goes through Take.
  template <class T>
  T Read(Field field) {
    constexpr int32_t kWidth = static_cast<int32_t>(sizeof(T));
    if (static_cast<int64_t>(buffer_.size()) - pos_ >= kWidth) {
      RECORDINFO* top = records_.empty() ? nullptr : &records_.back();
      if (!top || static_cast<int64_t>(top->RecordReadSize) + kWidth <= top->RecordSize) {
        T v;
        std::memcpy(&v, buffer_.data() + pos_, sizeof(T));  // the wire and every supported target are little-endian
        pos_ += kWidth;
        if (top) top->RecordReadSize += kWidth;
        return v;
      }
    }
    TakeFailed(kWidth, field);
    return T{};
  }
  // Moves over `width` bytes. Null when the body is too short (nothing moves)
  // or the open record is overrun (the bytes are consumed, not counted).
  const uint8_t* Take(int64_t width, Field field);
  void TakeFailed(int64_t width, Field field);  // logs, and consumes a record overrun

  std::shared_ptr<IHeadFormater> formater_;
  std::optional<PackageHead> head_;
  std::optional<std::string> data_;
  Bytes buffer_;
  std::vector<RECORDINFO> records_;
  // Wider than the records' counts on purpose: a store to a count (an
  // int32_t) then cannot change the position, so the getters need not load
  // it again after every field.
  int64_t pos_ = 0;
};
