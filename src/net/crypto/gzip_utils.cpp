/*
 * Packs and unpacks gzip data, with a Base64 layer on top for text. The string functions build on
 * the byte ones: compress, then encode; or decode, decompress and repair to valid UTF-8. A failure
 * is logged once, in the step where it occurs, and copied to the caller's reason if one was given.
 */
#include "net/crypto/gzip_utils.h"

#include "net/crypto/base64.h"
#include "net/crypto/utf16.h"
#include "net/zlib_gzip.h"
#include "util/log_utils.h"

crypto::Bytes GzipUtils::Compress(crypto::ByteView bytes) { return net_gzip::Gzip(bytes.data(), bytes.size()); }

std::optional<crypto::Bytes> GzipUtils::Decompress(crypto::ByteView bytes, int startIndex, std::string* reason) {
  std::string error;
  std::optional<crypto::Bytes> out;
  // The sign is tested first, because the cast would turn -1 into a huge number. An index equal to
  // the size passes and hands Gunzip zero bytes.
  if (startIndex < 0 || static_cast<std::size_t>(startIndex) > bytes.size())
    error = "start index " + std::to_string(startIndex) + " is outside the " + std::to_string(bytes.size()) +
            " input bytes";
  else
    out = net_gzip::Gunzip(bytes.data() + startIndex, bytes.size() - static_cast<std::size_t>(startIndex),
                           net_gzip::InflateLimit(), &error);
  if (!out) {
    LogUtils::LogError("GzipUtils.Decompress() fail, error:{0}", error);
    if (reason) *reason = error;
  }
  return out;
}

std::string GzipUtils::GZipCompressString(std::string_view text) {
  // Even empty content would give a gzip header and trailer, so "" is passed through here and
  // mapped back in DecompressString.
  if (text.empty()) return "";
  return crypto::Base64Encode(Compress(crypto::AsBytes(text)));
}

std::optional<std::string> GzipUtils::DecompressString(std::string_view base64, int startIndex, std::string* reason) {
  if (base64.empty()) return "";
  std::string error;
  std::optional<crypto::Bytes> bytes = crypto::Base64Decode(base64, &error);
  if (!bytes) {
    LogUtils::LogError("GzipUtils.DecompressString() fail, error:{0}", error);
    if (reason) *reason = "not Base64: " + error;
    return std::nullopt;
  }
  // startIndex counts decoded bytes, not Base64 characters. Decompress logs its own failure and
  // fills reason, so nothing is added here.
  std::optional<crypto::Bytes> plain = Decompress(*bytes, startIndex, reason);
  if (!plain) return std::nullopt;
  return crypto::SanitizeUtf8({reinterpret_cast<const char*>(plain->data()), plain->size()});
}
