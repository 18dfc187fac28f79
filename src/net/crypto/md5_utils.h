#pragma once
// MD5Utils: MD5 digests written as 32 lower-case hex digits.
#include <initializer_list>
#include <string>

#include "net/crypto/bytes.h"

struct evp_md_ctx_st;  // OpenSSL's EVP_MD_CTX, kept out of this header

class MD5Utils {
 public:
  static std::string Encrypt(crypto::ByteView bytes);
};

namespace crypto {

// The MD5 of the pieces, one after the other, in hex. The algorithm is
// fetched from the provider once per process and the digest context is
// reused per thread, so a digest costs no lookup and no allocation.
std::string Md5Hex(std::initializer_list<ByteView> pieces);
inline std::string Md5Hex(ByteView bytes) { return Md5Hex({bytes}); }

// An incremental MD5 for input that arrives in pieces (files).
class Md5Stream {
 public:
  Md5Stream();
  ~Md5Stream();
  Md5Stream(const Md5Stream&) = delete;
  Md5Stream& operator=(const Md5Stream&) = delete;

  void Update(ByteView bytes);
  // The digest in hex; the stream is spent afterwards.
  std::string FinishHex();

 private:
  ::evp_md_ctx_st* m_ctx;
};

}  // namespace crypto
