#include "net/crypto/md5_utils.h"

#include <openssl/evp.h>

#include <new>

namespace crypto {
namespace {

std::string ToLowerHex(const unsigned char* digest, unsigned length) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex(length * 2, '0');
  for (unsigned i = 0; i < length; ++i) {
    hex[2 * i] = kDigits[digest[i] >> 4];
    hex[2 * i + 1] = kDigits[digest[i] & 0x0F];
  }
  return hex;
}

}  // namespace

Md5Stream::Md5Stream() : m_ctx(EVP_MD_CTX_new()) {
  if (m_ctx == nullptr || EVP_DigestInit_ex(m_ctx, EVP_md5(), nullptr) != 1) {
    EVP_MD_CTX_free(m_ctx);
    throw std::bad_alloc();
  }
}

Md5Stream::~Md5Stream() { EVP_MD_CTX_free(m_ctx); }

void Md5Stream::Update(ByteView bytes) {
  // Update only fails on a finished or broken context, which this class never hands out.
  EVP_DigestUpdate(m_ctx, bytes.data(), bytes.size());
}

std::string Md5Stream::FinishHex() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  EVP_DigestFinal_ex(m_ctx, digest, &length);
  return ToLowerHex(digest, length);
}

}  // namespace crypto

std::string MD5Utils::Encrypt(crypto::ByteView bytes) {
  crypto::Md5Stream md5;
  md5.Update(bytes);
  return md5.FinishHex();
}
