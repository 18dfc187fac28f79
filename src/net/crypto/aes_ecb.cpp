/*
 * Runs both directions of the cipher through one OpenSSL EVP sequence. The two public functions
 * differ only in the flag they hand to Run, which picks the cipher from the key length and then
 * goes through init, update and final, stopping at the first step that fails. The outcome is
 * either the finished bytes or none with a reason in *error, so error must point to a string.
 */
#include "net/crypto/aes_ecb.h"

#include <openssl/evp.h>

#include <memory>

namespace crypto {
namespace {

const EVP_CIPHER* CipherFor(std::size_t keyLength) {
  switch (keyLength) {
    case 16: return EVP_aes_128_ecb();
    case 24: return EVP_aes_192_ecb();
    case 32: return EVP_aes_256_ecb();
    default: return nullptr;
  }
}

std::optional<Bytes> Run(bool encrypt, ByteView input, ByteView key, std::string* error) {
  const EVP_CIPHER* cipher = CipherFor(key.size());
  if (cipher == nullptr) {
    *error = "AES key must be 16, 24 or 32 bytes long, not " + std::to_string(key.size());
    return std::nullopt;
  }
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  // One spare block, since padding adds 1 to 16 bytes: 5 bytes of plain text become 16, and 16
  // become 32.
  Bytes out(input.size() + 16);
  int written = 0, last = 0;
  // PKCS#7 padding is the EVP default.
  bool ok = ctx && EVP_CipherInit_ex(ctx.get(), cipher, nullptr, key.data(), nullptr, encrypt ? 1 : 0) == 1 &&
            EVP_CipherUpdate(ctx.get(), out.data(), &written, input.data(), static_cast<int>(input.size())) == 1 &&
            EVP_CipherFinal_ex(ctx.get(), out.data() + written, &last) == 1;
  // EVP reports only that a step failed, so the reason is worked out from the direction and the
  // input size.
  if (!ok) {
    *error = encrypt ? "AES encryption failed"
             : input.empty() || input.size() % 16 != 0 ? "AES cipher text is not a whole number of blocks"
                                      : "AES padding is invalid";
    return std::nullopt;
  }
  // Update and final each count their own output; the sum is the true length, without the spare
  // room.
  out.resize(static_cast<std::size_t>(written + last));
  return out;
}

}  // namespace

std::optional<Bytes> AesEcbEncrypt(ByteView plain, ByteView key, std::string* error) {
  return Run(true, plain, key, error);
}

std::optional<Bytes> AesEcbDecrypt(ByteView cipher, ByteView key, std::string* error) {
  return Run(false, cipher, key, error);
}

}  // namespace crypto
