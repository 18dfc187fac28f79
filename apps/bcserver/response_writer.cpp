/*
 * Collects a response body in a growing byte buffer and wraps it in the package header. Integers
 * go out lowest byte first, and strings carry their byte count in front. Sizes that are not known
 * yet are written as zero and patched later: a record's size when it is closed, the total when the
 * package is built. Close the open records before calling Package, or their sizes stay zero.
 */
#include "bcserver/response_writer.h"

namespace bcserver {
namespace {

void PutInt(Bytes& out, int32_t v) {
  uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

void PutString(Bytes& out, std::string_view s) {
  PutInt(out, static_cast<int32_t>(s.size()));
  out.insert(out.end(), s.begin(), s.end());
}

}  // namespace

ResponseWriter& ResponseWriter::WriteString(std::string_view text) {
  PutString(body_, text);
  return *this;
}

ResponseWriter& ResponseWriter::WriteRaw(const Bytes& bytes) {
  body_.insert(body_.end(), bytes.begin(), bytes.end());
  return *this;
}

ResponseWriter& ResponseWriter::BeginRecord() {
  // Offsets are kept instead of pointers because the buffer may move as it grows.
  openRecords_.push_back(body_.size());
  PutInt(body_, 0);
  return *this;
}

ResponseWriter& ResponseWriter::EndRecord() {
  if (openRecords_.empty()) return *this;
  size_t at = openRecords_.back();
  openRecords_.pop_back();
  // Closes the record opened last. One begun at offset 10 that holds a single int32 ends with the
  // body at 18, so 18 - 10 = 8 goes over its placeholder.
  uint32_t size = static_cast<uint32_t>(body_.size() - at);
  for (int i = 0; i < 4; ++i) body_[at + i] = static_cast<uint8_t>(size >> (8 * i));
  return *this;
}

// The total counts its own four bytes. The body is copied, so the writer can be packaged again or
// written further.
Bytes ResponseWriter::Package(int32_t status, int32_t msgId, std::string_view description, int32_t actionId,
                              std::string_view strTime) const {
  Bytes out;
  PutInt(out, 0);  // total length, patched below
  PutInt(out, status);
  PutInt(out, msgId);
  PutString(out, description);
  PutInt(out, actionId);
  PutString(out, strTime);
  out.insert(out.end(), body_.begin(), body_.end());
  uint32_t total = static_cast<uint32_t>(out.size());
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(total >> (8 * i));
  return out;
}

}  // namespace bcserver
