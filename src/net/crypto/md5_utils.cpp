#include "net/crypto/md5_utils.h"

#include <openssl/evp.h>

#include <memory>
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

// Fetched once: every EVP_md5() use would look the algorithm up in the
// provider again.
const EVP_MD* Md5Algorithm() {
  static const EVP_MD* const md = [] {
    const EVP_MD* fetched = EVP_MD_fetch(nullptr, "MD5", nullptr);
    return fetched ? fetched : EVP_md5();
  }();
  return md;
}

struct ContextFree {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

}  // namespace

std::string Md5Hex(std::initializer_list<ByteView> pieces) {
  thread_local std::unique_ptr<EVP_MD_CTX, ContextFree> ctx(EVP_MD_CTX_new());
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  // Only an exhausted allocator makes these fail.
  if (!ctx || EVP_DigestInit_ex(ctx.get(), Md5Algorithm(), nullptr) != 1) throw std::bad_alloc();
  for (ByteView piece : pieces)
    if (EVP_DigestUpdate(ctx.get(), piece.data(), piece.size()) != 1) throw std::bad_alloc();
  if (EVP_DigestFinal_ex(ctx.get(), digest, &length) != 1) throw std::bad_alloc();
  return ToLowerHex(digest, length);
}

Md5Stream::Md5Stream() : m_ctx(EVP_MD_CTX_new()) {
  if (m_ctx == nullptr || EVP_DigestInit_ex(m_ctx, Md5Algorithm(), nullptr) != 1) {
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

std::string MD5Utils::Encrypt(crypto::ByteView bytes) { return crypto::Md5Hex(bytes); }
