#pragma once
// Cuts a byte stream into frames: a 4-byte little-endian length N, then N
// payload bytes. Frames may arrive split over reads, or several in one read.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "net/net_types.h"

class FrameReader {
 public:
  static constexpr size_t kDefaultMaxFrame = size_t(16) << 20;

  explicit FrameReader(size_t maxFrameLength = kDefaultMaxFrame) : maxFrame_(maxFrameLength) {}

  using PayloadHandler = std::function<void(const uint8_t* payload, size_t size)>;
  // Appends the bytes and hands every complete payload to `onPayload`, in
  // order. False when a declared length is negative or above the limit: the
  // stream can no longer be trusted (`error` says why) and should be dropped.
  bool Feed(const uint8_t* data, size_t size, const PayloadHandler& onPayload, std::string* error = nullptr);
  void Clear() { pending_.clear(); }
  size_t pendingBytes() const { return pending_.size(); }

 private:
  size_t maxFrame_;
  Bytes pending_;  // received bytes not yet cut into frames
};
