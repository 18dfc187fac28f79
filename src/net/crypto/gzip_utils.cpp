#include "net/crypto/gzip_utils.h"

#include <zlib.h>

#include <algorithm>
#include <new>

#include "net/crypto/base64.h"
#include "net/crypto/utf16.h"
#include "util/log_utils.h"

namespace {

// windowBits 15 plus 16: the gzip wrapper instead of the zlib one.
constexpr int kGzipWindowBits = 15 + 16;
constexpr std::size_t kChunk = 1024;
// Deflate expands at most about 1032:1, which bounds a size hint from untrusted input.
constexpr std::size_t kMaxRatio = 1032;

// The last member's trailer holds its size mod 2^32: a good first capacity.
std::size_t SizeHint(crypto::ByteView input) {
  if (input.size() < 18) return kChunk;
  const std::uint8_t* t = input.data() + input.size() - 4;
  std::size_t isize = t[0] | (t[1] << 8) | (t[2] << 16) | (std::size_t{t[3]} << 24);
  return std::clamp(isize, kChunk, input.size() * kMaxRatio);
}

std::optional<crypto::Bytes> Inflate(crypto::ByteView input, std::string* error) {
  z_stream z{};
  if (inflateInit2(&z, kGzipWindowBits) != Z_OK) {
    *error = "cannot start the gzip decoder";
    return std::nullopt;
  }
  crypto::Bytes out(SizeHint(input));
  z.next_in = const_cast<Bytef*>(input.data());
  z.avail_in = static_cast<uInt>(input.size());
  // Output grows geometrically and zlib is offered at least one chunk of room per call.
  std::size_t used = 0;
  while (true) {
    if (out.size() - used < kChunk) out.resize(std::max(out.size() * 2, used + kChunk));
    z.next_out = out.data() + used;
    z.avail_out = static_cast<uInt>(out.size() - used);
    int status = inflate(&z, Z_NO_FLUSH);
    used = out.size() - z.avail_out;
    if (status == Z_STREAM_END) {
      if (z.avail_in == 0) break;
      inflateReset(&z);  // another gzip member follows
      continue;
    }
    if (status == Z_OK) continue;
    // With room always offered, a stall means the input ran out before the end.
    *error = status == Z_BUF_ERROR ? "the gzip stream is cut short" : z.msg ? z.msg : "the gzip stream is damaged";
    inflateEnd(&z);
    return std::nullopt;
  }
  inflateEnd(&z);
  out.resize(used);
  return out;
}

}  // namespace

crypto::Bytes GzipUtils::Compress(crypto::ByteView bytes) {
  z_stream z{};
  // Compression in memory fails only when memory runs out.
  if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::bad_alloc();
  crypto::Bytes out(deflateBound(&z, static_cast<uLong>(bytes.size())));
  z.next_in = const_cast<Bytef*>(bytes.data());
  z.avail_in = static_cast<uInt>(bytes.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  // deflateBound leaves room for everything, so one finishing call completes the stream.
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

std::optional<crypto::Bytes> GzipUtils::Decompress(crypto::ByteView bytes, int startIndex) {
  std::string error;
  std::optional<crypto::Bytes> out;
  if (startIndex < 0 || static_cast<std::size_t>(startIndex) > bytes.size())
    error = "start index " + std::to_string(startIndex) + " is outside the " + std::to_string(bytes.size()) +
            " input bytes";
  else
    out = Inflate(bytes.subspan(static_cast<std::size_t>(startIndex)), &error);
  if (!out) LogUtils::LogError("GzipUtils.Decompress() fail, error:{0}", error);
  return out;
}

std::string GzipUtils::GZipCompressString(std::string_view text) {
  if (text.empty()) return "";
  return crypto::Base64Encode(Compress(crypto::AsBytes(text)));
}

std::optional<std::string> GzipUtils::DecompressString(std::string_view base64, int startIndex) {
  if (base64.empty()) return "";
  std::string error;
  std::optional<crypto::Bytes> bytes = crypto::Base64Decode(base64, &error);
  if (!bytes) {
    LogUtils::LogError("GzipUtils.DecompressString() fail, error:{0}", error);
    return std::nullopt;
  }
  std::optional<crypto::Bytes> plain = Decompress(*bytes, startIndex);
  if (!plain) return std::nullopt;
  return crypto::SanitizeUtf8({reinterpret_cast<const char*>(plain->data()), plain->size()});
}
