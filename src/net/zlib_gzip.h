#pragma once
// gzip (RFC 1952) over zlib, for response payloads, scripts and the
// development server. Every gunzip of outside input goes through Gunzip with
// the one inflation limit, so no path can be talked into unbounded memory.
#include <cstddef>
#include <optional>
#include <string>

#include "net/net_types.h"

namespace net_gzip {

// The default largest inflated size, bytes; the deployment setting
// "MaxInflatedBytes" overrides it for every gunzip path.
constexpr size_t kDefaultInflateLimit = size_t(64) << 20;
// The limit in force: the setting when it is a positive number, else the default.
size_t InflateLimit();

// The gzip magic with the deflate method and no flags: 1F 8B 08 00.
bool HasGzipMagic(const uint8_t* data, size_t size);
// The gunzipped bytes (concatenated members are all read); nullopt when the
// stream is not valid gzip, is cut short, or inflates past `limit` bytes,
// with `error` saying which.
std::optional<Bytes> Gunzip(const uint8_t* data, size_t size, size_t limit, std::string* error = nullptr);
Bytes Gzip(const uint8_t* data, size_t size);

}  // namespace net_gzip
