#pragma once
// MD5Utils: MD5 digests written as 32 lower-case hex digits.
#include <string>

#include "net/crypto/bytes.h"

struct evp_md_ctx_st;  // OpenSSL's EVP_MD_CTX, kept out of this header

class MD5Utils {
 public:
  static std::string Encrypt(crypto::ByteView bytes);
};

namespace crypto {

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
