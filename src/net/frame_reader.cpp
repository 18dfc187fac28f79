#include "net/frame_reader.h"

#include <cstring>

bool FrameReader::Feed(const uint8_t* data, size_t size, const PayloadHandler& onPayload, std::string* error) {
  pending_.insert(pending_.end(), data, data + size);
  size_t pos = 0;
  // A frame needs more than its 4 length bytes to be cut, so a zero-length
  // frame at the very end waits for more bytes.
  while (pending_.size() - pos > 4) {
    int32_t n;
    std::memcpy(&n, pending_.data() + pos, 4);
    if (n < 0 || size_t(n) > maxFrame_) {
      if (error) *error = "frame length " + std::to_string(n) + " outside 0.." + std::to_string(maxFrame_);
      pending_.clear();
      return false;
    }
    if (pending_.size() - pos - 4 < size_t(n)) break;
    pos += 4;
    onPayload(pending_.data() + pos, size_t(n));
    pos += size_t(n);
  }
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(pos));
  return true;
}
