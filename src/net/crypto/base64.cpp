/*
 * Wraps OpenSSL's one-shot block coder in both directions. Encoding needs only a buffer of the
 * right size. Decoding first strips white space, then checks length, padding and alphabet itself,
 * and last cuts the zero bytes that the coder yields for the padding.
 */
#include "net/crypto/base64.h"

#include <openssl/evp.h>

namespace crypto {
namespace {

bool IsAlphabet(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::string Base64Encode(ByteView bytes) {
  // Four characters for each started group of three bytes, plus one for the NUL that
  // EVP_EncodeBlock appends: 4 bytes need (4 + 2) / 3 * 4 + 1 = 9, and the resize below leaves 8.
  std::string out((bytes.size() + 2) / 3 * 4 + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(), static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

std::optional<Bytes> Base64Decode(std::string_view text, std::string* error) {
  std::string compact;
  compact.reserve(text.size());
  for (char c : text)
    if (!IsSpace(c)) compact += c;
  if (compact.size() % 4 != 0) {
    *error = "Base64 text length is not a multiple of 4";
    return std::nullopt;
  }
  std::size_t padding = 0;
  while (padding < 2 && padding < compact.size() && compact[compact.size() - 1 - padding] == '=') ++padding;
  // At most two "=" were counted as padding, so "A===" fails here on its second character.
  for (std::size_t i = 0; i + padding < compact.size(); ++i) {
    if (!IsAlphabet(compact[i])) {
      *error = "invalid character in Base64 text";
      return std::nullopt;
    }
  }
  // EVP_DecodeBlock counts the padding as zero bytes; it is taken off below.
  Bytes out(compact.size() / 4 * 3);
  int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(compact.data()),
                          static_cast<int>(compact.size()));
  if (n < 0) {
    *error = "invalid Base64 text";
    return std::nullopt;
  }
  // "QQ==" decodes to n = 3 with padding 2, which leaves one byte.
  out.resize(static_cast<std::size_t>(n) - padding);
  return out;
}

}  // namespace crypto
