#pragma once
// The byte buffer type of the cipher, digest and compression helpers.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace crypto {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

// A text's bytes as they are (texts are UTF-8).
inline ByteView AsBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace crypto
