#include "net/zlib_gzip.h"

#include <zlib.h>

#include <climits>

namespace net_gzip {

bool HasGzipMagic(const uint8_t* data, size_t size) {
  return size >= 4 && data[0] == 0x1F && data[1] == 0x8B && data[2] == 0x08 && data[3] == 0x00;
}

std::optional<Bytes> Gunzip(const uint8_t* data, size_t size, size_t chunk, size_t limit) {
  if (size > UINT_MAX) return std::nullopt;
  z_stream zs{};
  if (inflateInit2(&zs, 16 + MAX_WBITS) != Z_OK) return std::nullopt;
  zs.next_in = const_cast<Bytef*>(data);
  zs.avail_in = static_cast<uInt>(size);
  Bytes out;
  int rc = Z_OK;
  while (rc == Z_OK) {
    size_t at = out.size();
    if (at + chunk > limit) {
      rc = Z_MEM_ERROR;
      break;
    }
    out.resize(at + chunk);
    zs.next_out = out.data() + at;
    zs.avail_out = static_cast<uInt>(chunk);
    rc = inflate(&zs, Z_NO_FLUSH);
    out.resize(at + (chunk - zs.avail_out));
    // A stream that ends early without error stops making progress.
    if (rc == Z_BUF_ERROR || (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0)) {
      rc = Z_DATA_ERROR;
    }
  }
  inflateEnd(&zs);
  if (rc != Z_STREAM_END) return std::nullopt;
  return out;
}

Bytes Gzip(const uint8_t* data, size_t size) {
  z_stream zs{};
  deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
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
