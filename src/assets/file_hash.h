#pragma once
// The content hash of a file: its CRC-32 (IEEE 802.3, as zlib computes it)
// as 8 lower-case hexadecimal digits, most significant byte first.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vesk {

std::string HashText(uint32_t crc);
uint32_t Crc32(std::string_view bytes, uint32_t crc = 0);
// CRC-32 of `length` bytes from `offset` (to the end when length < 0); none when unreadable or short.
std::optional<uint32_t> FileCrc32(const std::string& path, int64_t offset = 0, int64_t length = -1);
// Whether the file at `path` has `len` bytes and, when `hash` is given, that
// hash. Reads the file only when its length is right.
bool FileIsWhole(const std::string& path, int64_t len, const std::string* hash);
// Hashes compare without regard to letter case.
bool HashEquals(std::string_view a, std::string_view b);
// Whether `hash` is the hash text of `crc` (HashEquals(HashText(crc), hash)),
// without formatting it: checks compare thousands of these.
bool HashMatches(uint32_t crc, std::string_view hash);
// The part after the last "/" or "\".
std::string_view FileNamePart(std::string_view path);
// The part before the last "/" or "\" (empty when there is none).
std::string_view FolderPart(std::string_view path);

}  // namespace vesk
