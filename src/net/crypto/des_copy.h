#pragma once
// The bounds-checked copy and the unsigned shift the password cipher works with.
#include <cstdint>
#include <span>

class DesCopy {
 public:
  // Copies count entries from src[srcIndex...] to dst[dstIndex...] (the ranges
  // may overlap). Throws std::invalid_argument for a missing array, a negative
  // index or count, or a range that does not fit its array; nothing is copied then.
  static void Copy(std::span<const std::uint8_t> src, int srcIndex, std::span<std::uint8_t> dst, int dstIndex,
                   int count);
  // value shifted right by bits with zeros shifted in, whatever the sign of value.
  static int MoveByte(int value, int bits);
};
