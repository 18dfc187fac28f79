#pragma once
// GzipUtils: gzip (RFC 1952) compression for scripts, over zlib.
//
// A decoding error is logged and the result is none (std::nullopt); the script
// binding turns that none into a raised error, so a script sees the failure.
// A missing text (nil from a script) is passed in as "".
#include <optional>
#include <string>
#include <string_view>

#include "net/crypto/bytes.h"

class GzipUtils {
 public:
  static crypto::Bytes Compress(crypto::ByteView bytes);
  // The gunzipped content of bytes[startIndex...]; none for a start index
  // outside 0..size, a damaged or cut stream. Concatenated members are all read.
  // `error`, when given, receives the reason (also logged).
  static std::optional<crypto::Bytes> Decompress(crypto::ByteView bytes, int startIndex, std::string* error = nullptr);
  // "" for "", else Base64 of Compress of the text's UTF-8 bytes.
  static std::string GZipCompressString(std::string_view text);
  // "" for "", else the UTF-8 text of Decompress of the Base64-decoded bytes
  // from startIndex; none for bad Base64 or a decoding error.
  static std::optional<std::string> DecompressString(std::string_view base64, int startIndex,
                                                     std::string* error = nullptr);
};
