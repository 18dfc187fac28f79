#pragma once
// EncryptUtils: the digests, the password cipher, Base64 and AES string
// encryption that scripts call. Every operation that can fail returns none
// (std::nullopt) after logging an error; the log names the operation and the
// reason, never a key or a password.
#include <optional>
#include <string>
#include <string_view>

class EncryptUtils {
 public:
  // MD5 of the file's content as 32 lower-case hex digits; none when it cannot be read.
  static std::optional<std::string> GetFileMd5(const std::string& path);
  // MD5 of the text's UTF-8 bytes as 32 lower-case hex digits.
  static std::string HashToMD5Hex(std::string_view text);
  // DESAlgorithmNew::EncodePwd on a new instance.
  static std::string EncodePwd(std::string_view text, std::string_view key);
  static std::string EncodeBase64(std::string_view text);
  // The decoded bytes as UTF-8 text (ill-formed sequences become U+FFFD); none for bad Base64.
  static std::optional<std::string> DecodeBase64(std::string_view text);
  // AES-ECB with PKCS#7 under the key's UTF-8 bytes (16, 24 or 32), as Base64.
  static std::optional<std::string> EncryptStr(std::string_view text, std::string_view key);
  // The inverse of EncryptStr; none for a wrong key length, bad Base64 or bad padding.
  static std::optional<std::string> DecryptStr(std::string_view base64, std::string_view key);
};
