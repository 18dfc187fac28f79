#include "net/crypto/des_copy.h"

#include <cstring>
#include <stdexcept>

namespace {

void CheckRange(std::size_t size, int index, int count, const char* which) {
  if (index < 0 || count < 0) throw std::invalid_argument(std::string("DesCopy: negative ") + which + " index or count");
  if (static_cast<std::size_t>(index) + static_cast<std::size_t>(count) > size)
    throw std::invalid_argument(std::string("DesCopy: ") + which + " range does not fit");
}

}  // namespace

void DesCopy::Copy(std::span<const std::uint8_t> src, int srcIndex, std::span<std::uint8_t> dst, int dstIndex,
                   int count) {
  if (src.data() == nullptr || dst.data() == nullptr) throw std::invalid_argument("DesCopy: missing array");
  CheckRange(src.size(), srcIndex, count, "source");
  CheckRange(dst.size(), dstIndex, count, "destination");
  std::memmove(dst.data() + dstIndex, src.data() + srcIndex, static_cast<std::size_t>(count));
}

int DesCopy::MoveByte(int value, int bits) {
  return static_cast<int>(static_cast<unsigned>(value) >> static_cast<unsigned>(bits));
}
