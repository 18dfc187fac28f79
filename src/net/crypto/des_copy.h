#pragma once
// The bounds-checked copy and the unsigned shift the password cipher works with.
#include <cstdint>
#include <cstring>
#include <span>

class DesCopy {
 public:
  // Copies count entries from src[srcIndex...] to dst[dstIndex...] (the ranges
  // may overlap). Throws std::invalid_argument for a missing array, a negative
  // index or count, or a range that does not fit its array; nothing is copied then.
  static void Copy(std::span<const std::uint8_t> src, int srcIndex, std::span<std::uint8_t> dst, int dstIndex,
                   int count) {
    // Inline so that the checks of the cipher's fixed-size copies fold away.
    if (src.data() == nullptr || dst.data() == nullptr) Fail("missing array");
    if (srcIndex < 0 || dstIndex < 0 || count < 0) Fail("negative index or count");
    if (static_cast<std::size_t>(srcIndex) + static_cast<std::size_t>(count) > src.size())
      Fail("source range does not fit");
    if (static_cast<std::size_t>(dstIndex) + static_cast<std::size_t>(count) > dst.size())
      Fail("destination range does not fit");
    std::memmove(dst.data() + dstIndex, src.data() + srcIndex, static_cast<std::size_t>(count));
  }
  // value shifted right by bits with zeros shifted in, whatever the sign of value.
  static int MoveByte(int value, int bits) {
    return static_cast<int>(static_cast<unsigned>(value) >> static_cast<unsigned>(bits));
  }

 private:
  [[noreturn]] static void Fail(const char* what);
};
