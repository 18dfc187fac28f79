/*
 * Offers the byte-level digest, cipher and Base64 helpers as functions on strings. Where Base64 or
 * AES can fail, the helper fills a local error string, which is logged under the operation's name
 * before none is returned. Text goes in as its raw bytes, but decoded or deciphered bytes are
 * repaired to valid UTF-8 on the way out, so arbitrary binary data may not come back unchanged.
 */
#include "net/crypto/encrypt_utils.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "net/crypto/aes_ecb.h"
#include "net/crypto/base64.h"
#include "net/crypto/des_algorithm_new.h"
#include "net/crypto/md5_utils.h"
#include "net/crypto/utf16.h"
#include "util/log_utils.h"

namespace {

std::string FileError(const std::string& path, int error) { return path + ": " + std::strerror(error); }

}  // namespace

std::optional<std::string> EncryptUtils::GetFileMd5(const std::string& path) {
  // The deleter closes the file on every return path and is not called for a null pointer.
  std::unique_ptr<FILE, decltype(&std::fclose)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!file) {
    LogUtils::LogError("GetFileMd5() fail, error:{0}", FileError(path, errno));
    return std::nullopt;
  }
  crypto::Md5Stream md5;
  std::uint8_t buffer[64 * 1024];
  // fread returns 0 at the end of the file and on an error alike, so the loop cannot tell them
  // apart and ferror has to be asked afterwards.
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) md5.Update({buffer, n});
  // A read error (a folder, a failing device) must not pass for the digest of what was read so far.
  if (std::ferror(file.get())) {
    LogUtils::LogError("GetFileMd5() fail, error:{0}", FileError(path, errno));
    return std::nullopt;
  }
  return md5.FinishHex();
}

std::string EncryptUtils::HashToMD5Hex(std::string_view text) { return MD5Utils::Encrypt(crypto::AsBytes(text)); }

std::string EncryptUtils::EncodePwd(std::string_view text, std::string_view key) {
  // A new instance per call has its own work buffers and round keys, so calls on several threads
  // share none.
  return DESAlgorithmNew().EncodePwd(text, key);
}

std::string EncryptUtils::EncodeBase64(std::string_view text) { return crypto::Base64Encode(crypto::AsBytes(text)); }

std::optional<std::string> EncryptUtils::DecodeBase64(std::string_view text) {
  std::string error;
  std::optional<crypto::Bytes> bytes = crypto::Base64Decode(text, &error);
  if (!bytes) {
    LogUtils::LogError("DecodeBase64() fail, error:{0}", error);
    return std::nullopt;
  }
  return crypto::SanitizeUtf8({reinterpret_cast<const char*>(bytes->data()), bytes->size()});
}

std::optional<std::string> EncryptUtils::EncryptStr(std::string_view text, std::string_view key) {
  std::string error;
  std::optional<crypto::Bytes> cipher = crypto::AesEcbEncrypt(crypto::AsBytes(text), crypto::AsBytes(key), &error);
  if (!cipher) {
    LogUtils::LogError("EncryptStr() fail, error:{0}", error);
    return std::nullopt;
  }
  // Cipher bytes are not text, hence the Base64: 5 bytes of text become one block of 16 and then
  // 24 characters.
  return crypto::Base64Encode(*cipher);
}

std::optional<std::string> EncryptUtils::DecryptStr(std::string_view base64, std::string_view key) {
  std::string error;
  std::optional<crypto::Bytes> plain;
  // Both steps write to the same error. If Base64 fails, AES is skipped, plain stays none and the
  // log gives the Base64 reason.
  if (std::optional<crypto::Bytes> cipher = crypto::Base64Decode(base64, &error))
    plain = crypto::AesEcbDecrypt(*cipher, crypto::AsBytes(key), &error);
  if (!plain) {
    LogUtils::LogError("DecryptStr() fail, error:{0}", error);
    return std::nullopt;
  }
  return crypto::SanitizeUtf8({reinterpret_cast<const char*>(plain->data()), plain->size()});
}
