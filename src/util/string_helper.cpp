/*
 * Decodes hex text into a buffer sized in advance; the length check comes first so that no byte is
 * left half filled.
 */
#include "util/string_helper.h"

int StringHelper::HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::vector<uint8_t>> StringHelper::HexToBytes(std::string_view hex, std::string* error) {
  if (hex.size() % 2 != 0) {
    if (error) *error = util::Fmt("The binary key cannot have an odd number of digits: {0}", hex);
    return std::nullopt;
  }
  // Empty text yields an empty vector, which differs from nullopt.
  std::vector<uint8_t> bytes(hex.size() / 2);
  for (size_t i = 0; i < hex.size(); ++i) {
    int digit = HexValue(hex[i]);
    if (digit < 0) {
      if (error) *error = util::Fmt("The binary key has a character that is not a hex digit at {0}: {1}", i, hex);
      return std::nullopt;
    }
    // The second digit shifts the first up: "a7" gives 0x0a, then 0xa7.
    bytes[i / 2] = static_cast<uint8_t>(bytes[i / 2] << 4 | digit);
  }
  return bytes;
}
