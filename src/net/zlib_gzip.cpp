#include "net/zlib_gzip.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

#include "app/app_settings.h"

namespace net_gzip {
namespace {

constexpr int kGzipWindowBits = 16 + MAX_WBITS;  // the gzip wrapper instead of zlib's
constexpr size_t kChunk = 16384;

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

}  // namespace

size_t InflateLimit() {
  int setting = AppSettings::GetInt("MaxInflatedBytes", 0);
  return setting > 0 ? size_t(setting) : kDefaultInflateLimit;
}

bool HasGzipMagic(const uint8_t* data, size_t size) {
  return size >= 4 && data[0] == 0x1F && data[1] == 0x8B && data[2] == 0x08 && data[3] == 0x00;
}

std::optional<Bytes> Gunzip(const uint8_t* data, size_t size, size_t limit, std::string* error) {
  if (size > UINT_MAX) {
    SetError(error, "the gzip stream of " + std::to_string(size) + " bytes is too large to read");
    return std::nullopt;
  }
  z_stream zs{};
  if (inflateInit2(&zs, kGzipWindowBits) != Z_OK) {
    SetError(error, "cannot start the gzip decoder");
    return std::nullopt;
  }
  zs.next_in = const_cast<Bytef*>(data);
  zs.avail_in = static_cast<uInt>(size);
  Bytes out;
  size_t used = 0;
  std::optional<std::string> failure;
  for (;;) {
    if (used == out.size()) {
      // Room grows geometrically, one byte past the limit at most: inflating
      // into that byte is how a stream over the limit is told apart.
      if (used > limit) {
        failure = "the inflated size exceeds the limit of " + std::to_string(limit) +
                  " bytes (setting MaxInflatedBytes)";
        break;
      }
      out.resize(std::min(std::max(out.size() * 2, kChunk), limit + 1));
    }
    zs.next_out = out.data() + used;
    zs.avail_out = static_cast<uInt>(std::min<size_t>(out.size() - used, UINT_MAX));
    int rc = inflate(&zs, Z_NO_FLUSH);
    used = size_t(zs.next_out - out.data());
    if (used > limit) continue;  // reported at the top of the loop
    if (rc == Z_STREAM_END) {
      if (zs.avail_in == 0) break;
      inflateReset(&zs);  // another member follows
      continue;
    }
    if (rc == Z_OK) continue;
    if (rc == Z_BUF_ERROR && zs.avail_out == 0) continue;  // room was the only thing missing
    failure = rc == Z_BUF_ERROR ? "not a gzip stream: it is cut short"
                                : std::string("not a gzip stream: ") + (zs.msg ? zs.msg : "it is damaged");
    break;
  }
  inflateEnd(&zs);
  if (failure) {
    SetError(error, *failure);
    return std::nullopt;
  }
  out.resize(used);
  return out;
}

Bytes Gzip(const uint8_t* data, size_t size) {
  z_stream zs{};
  deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindowBits, 8, Z_DEFAULT_STRATEGY);
  Bytes out(deflateBound(&zs, static_cast<uLong>(size)) + 32);
  zs.next_in = const_cast<Bytef*>(data);
  zs.avail_in = static_cast<uInt>(size);
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(out.size());
  deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

}  // namespace net_gzip
