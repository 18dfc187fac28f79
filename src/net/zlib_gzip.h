#pragma once
// gzip (RFC 1952) over zlib, for response payloads and the development server.
#include <cstddef>
#include <optional>

#include "net/net_types.h"

namespace net_gzip {

// The gzip magic with the deflate method and no flags: 1F 8B 08 00.
bool HasGzipMagic(const uint8_t* data, size_t size);
// The gunzipped bytes, read `chunk` bytes at a time; nullopt when the stream
// is not valid gzip or decompresses past `limit` bytes.
std::optional<Bytes> Gunzip(const uint8_t* data, size_t size, size_t chunk = 256,
                            size_t limit = size_t(1) << 30);
Bytes Gzip(const uint8_t* data, size_t size);

}  // namespace net_gzip
