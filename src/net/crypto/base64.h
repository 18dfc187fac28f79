#pragma once
// Base64 (RFC 4648, standard alphabet, "=" padding).
#include <optional>
#include <string>
#include <string_view>

#include "net/crypto/bytes.h"

namespace crypto {

std::string Base64Encode(ByteView bytes);
// ASCII white space is skipped, as the platform decoder does. Anything else that
// is not whole 4-character groups of the alphabet, with at most two "=" at the
// very end, is rejected: the result is none and *error says why.
std::optional<Bytes> Base64Decode(std::string_view text, std::string* error);

}  // namespace crypto
