#pragma once
// Builds response packages: the length-checked header, then a little-endian
// body written field by field, with nested length-prefixed records.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "net/net_types.h"

namespace bcserver {

class ResponseWriter {
 public:
  template <class T>
  ResponseWriter& Write(T value) {
    size_t at = body_.size();
    body_.resize(at + sizeof(T));
    std::memcpy(body_.data() + at, &value, sizeof(T));  // little-endian targets only, like the client
    return *this;
  }
  ResponseWriter& WriteString(std::string_view text);  // int32 byte count, then the bytes
  ResponseWriter& WriteRaw(const Bytes& bytes);
  // A record: an int32 size counting its own 4 bytes, then its fields.
  ResponseWriter& BeginRecord();
  ResponseWriter& EndRecord();

  const Bytes& body() const { return body_; }
  // The whole package: header fields in wire order, then the body.
  Bytes Package(int32_t status, int32_t msgId, std::string_view description, int32_t actionId,
                std::string_view strTime) const;

 private:
  Bytes body_;
  std::vector<size_t> openRecords_;
};

}  // namespace bcserver
