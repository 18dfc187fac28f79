#pragma once
// UTF-8 <-> UTF-32 little-endian, for the fixed-width UTF-32 text fields.
// Malformed input becomes U+FFFD, so any bytes decode to valid UTF-8.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace serialization_detail {

std::vector<uint8_t> EncodeUtf32LE(std::string_view utf8);
std::string DecodeUtf32LE(const uint8_t* units, size_t unitCount);

}  // namespace serialization_detail
