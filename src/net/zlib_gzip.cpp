#include "net/zlib_gzip.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

#include "app/app_settings.h"

namespace net_gzip {
namespace {

constexpr int kGzipWindowBits = 16 + MAX_WBITS;  // the gzip wrapper instead of zlib's
constexpr size_t kChunk = 16384;  // the counting pass's scratch room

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

namespace {

// Inflates every member of the stream. With `out` null the bytes go to a
// scratch buffer and are only counted; otherwise into `out`, which has room
// for exactly `limit` bytes. The inflated size, or nullopt with the reason.
std::optional<size_t> Inflate(const uint8_t* data, size_t size, uint8_t* out, size_t limit, std::string* error) {
  z_stream zs{};
  if (inflateInit2(&zs, kGzipWindowBits) != Z_OK) {
    SetError(error, "cannot start the gzip decoder");
    return std::nullopt;
  }
  zs.next_in = const_cast<Bytef*>(data);
  zs.avail_in = static_cast<uInt>(size);
  uint8_t scratch[kChunk];
  size_t produced = 0;
  std::optional<std::string> failure;
  for (;;) {
    // One byte of room past the limit: a stream that fills it is over the limit.
    size_t room = std::min<size_t>(out ? limit - produced : sizeof scratch, UINT_MAX);
    if (out && produced == limit) {
      zs.next_out = scratch;
      room = 1;
    } else {
      zs.next_out = out ? out + produced : scratch;
    }
    zs.avail_out = static_cast<uInt>(room);
    int rc = inflate(&zs, Z_NO_FLUSH);
    produced += room - zs.avail_out;
    if (produced > limit) {
      failure = "the inflated size exceeds the limit of " + std::to_string(limit) + " bytes (setting MaxInflatedBytes)";
      break;
    }
    if (rc == Z_STREAM_END) {
      if (zs.avail_in == 0) break;
      inflateReset(&zs);  // another member follows
      continue;
    }
    if (rc == Z_OK || (rc == Z_BUF_ERROR && zs.avail_out == 0)) continue;
    failure = rc == Z_BUF_ERROR ? "not a gzip stream: it is cut short"
                                : std::string("not a gzip stream: ") + (zs.msg ? zs.msg : "it is damaged");
    break;
  }
  inflateEnd(&zs);
  if (failure) {
    SetError(error, *failure);
    return std::nullopt;
  }
  return produced;
}

}  // namespace

std::optional<Bytes> Gunzip(const uint8_t* data, size_t size, size_t limit, std::string* error) {
  if (size > UINT_MAX) {
    SetError(error, "the gzip stream of " + std::to_string(size) + " bytes is too large to read");
    return std::nullopt;
  }
  // A stream states the inflated size of its last member in its last four
  // bytes, and the decoder checks it. One pass into room of that size then
  // does for a good one-member stream. The sender may lie, so the size is
  // taken only within the limit and within what deflate could reach from
  // this many bytes (no more memory than a true stream of the same length
  // could ask for); a stream that does not fit, or fails, goes the two-pass
  // way below, which reports why.
  constexpr size_t kMostDeflateRatio = 1032;
  if (size >= 18) {
    const uint8_t* t = data + size - 4;
    const size_t stated = size_t(t[0]) | size_t(t[1]) << 8 | size_t(t[2]) << 16 | size_t(t[3]) << 24;
    if (stated > 0 && stated <= limit && stated <= size * kMostDeflateRatio) {
      Bytes out(stated);
      std::optional<size_t> inflated = Inflate(data, size, out.data(), out.size(), nullptr);
      if (inflated) {
        out.resize(*inflated);
        return out;
      }
    }
  }
  // Two passes: the first only counts, so that a stream over the limit (a
  // bomb) costs no memory and a good one is inflated into its exact size.
  std::optional<size_t> inflated = Inflate(data, size, nullptr, limit, error);
  if (!inflated) return std::nullopt;
  Bytes out(*inflated);
  if (!Inflate(data, size, out.data(), out.size(), error)) return std::nullopt;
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
