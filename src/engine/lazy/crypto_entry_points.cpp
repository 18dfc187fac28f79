// libcrypto's functions that the request signing, the ciphers, Base64 and the
// cloud store's signatures call, opened on the first call (see
// lazy_library.h): OpenSSL is large, and a run that signs nothing before its
// first frame should not relocate it at start. Without the library every call
// fails the way OpenSSL reports a failure of its own, and the load error is
// logged.
#include <openssl/evp.h>

#include "engine/lazy/lazy_library.h"

BC_LAZY_LIBRARY(engine::LazyLibrary, Crypto, "libcrypto.so.3")

#define BC_CRYPTO_FORWARD(...) BC_LAZY_FORWARD(Crypto, __VA_ARGS__)

BC_CRYPTO_FORWARD(const EVP_MD*, EVP_md5, (void), (), nullptr)
BC_CRYPTO_FORWARD(const EVP_MD*, EVP_sha256, (void), (), nullptr)
BC_CRYPTO_FORWARD(EVP_MD*, EVP_MD_fetch, (OSSL_LIB_CTX * ctx, const char* algorithm, const char* properties),
                  (ctx, algorithm, properties), nullptr)
BC_CRYPTO_FORWARD(EVP_MD_CTX*, EVP_MD_CTX_new, (void), (), nullptr)
BC_CRYPTO_FORWARD(void, EVP_MD_CTX_free, (EVP_MD_CTX * ctx), (ctx), void())
BC_CRYPTO_FORWARD(int, EVP_DigestInit_ex, (EVP_MD_CTX * ctx, const EVP_MD* type, ENGINE* impl), (ctx, type, impl), 0)
BC_CRYPTO_FORWARD(int, EVP_DigestUpdate, (EVP_MD_CTX * ctx, const void* data, size_t count), (ctx, data, count), 0)
BC_CRYPTO_FORWARD(int, EVP_DigestFinal_ex, (EVP_MD_CTX * ctx, unsigned char* md, unsigned int* size), (ctx, md, size),
                  0)
BC_CRYPTO_FORWARD(int, EVP_Digest,
                  (const void* data, size_t count, unsigned char* md, unsigned int* size, const EVP_MD* type,
                   ENGINE* impl),
                  (data, count, md, size, type, impl), 0)
BC_CRYPTO_FORWARD(unsigned char*, EVP_Q_mac,
                  (OSSL_LIB_CTX * libctx, const char* name, const char* propq, const char* subalg,
                   const OSSL_PARAM* params, const void* key, size_t keylen, const unsigned char* data, size_t datalen,
                   unsigned char* out, size_t outsize, size_t* outlen),
                  (libctx, name, propq, subalg, params, key, keylen, data, datalen, out, outsize, outlen), nullptr)
BC_CRYPTO_FORWARD(const EVP_CIPHER*, EVP_aes_128_ecb, (void), (), nullptr)
BC_CRYPTO_FORWARD(const EVP_CIPHER*, EVP_aes_192_ecb, (void), (), nullptr)
BC_CRYPTO_FORWARD(const EVP_CIPHER*, EVP_aes_256_ecb, (void), (), nullptr)
BC_CRYPTO_FORWARD(EVP_CIPHER_CTX*, EVP_CIPHER_CTX_new, (void), (), nullptr)
BC_CRYPTO_FORWARD(void, EVP_CIPHER_CTX_free, (EVP_CIPHER_CTX * ctx), (ctx), void())
BC_CRYPTO_FORWARD(int, EVP_CipherInit_ex,
                  (EVP_CIPHER_CTX * ctx, const EVP_CIPHER* cipher, ENGINE* impl, const unsigned char* key,
                   const unsigned char* iv, int enc),
                  (ctx, cipher, impl, key, iv, enc), 0)
BC_CRYPTO_FORWARD(int, EVP_CipherUpdate,
                  (EVP_CIPHER_CTX * ctx, unsigned char* out, int* outl, const unsigned char* in, int inl),
                  (ctx, out, outl, in, inl), 0)
BC_CRYPTO_FORWARD(int, EVP_CipherFinal_ex, (EVP_CIPHER_CTX * ctx, unsigned char* out, int* outl), (ctx, out, outl), 0)
BC_CRYPTO_FORWARD(int, EVP_EncodeBlock, (unsigned char* t, const unsigned char* f, int n), (t, f, n), -1)
BC_CRYPTO_FORWARD(int, EVP_DecodeBlock, (unsigned char* t, const unsigned char* f, int n), (t, f, n), -1)

#undef BC_CRYPTO_FORWARD
