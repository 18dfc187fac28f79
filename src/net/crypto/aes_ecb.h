#pragma once
// AES (128-bit block) in ECB mode with PKCS#7 padding; the key length (16, 24
// or 32 bytes) picks AES-128, -192 or -256.
#include <optional>
#include <string>

#include "net/crypto/bytes.h"

namespace crypto {

// None, with *error saying why, for a key of another length.
std::optional<Bytes> AesEcbEncrypt(ByteView plain, ByteView key, std::string* error);
// None, with *error saying why, for a wrong key length, a cipher text that is
// not whole blocks, or bad padding.
std::optional<Bytes> AesEcbDecrypt(ByteView cipher, ByteView key, std::string* error);

}  // namespace crypto
