/*
 * Computes CRC-32 values, compares them with their hex text and splits paths. Crc32 does the
 * arithmetic, and both file readers feed it block by block, passing the previous result back in,
 * so memory use does not grow with the file.
 */
#include "assets/file_hash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace vesk {

// Padding keeps leading zeros, so 0x1a2b becomes "00001a2b"; the ninth byte holds the terminator.
std::string HashText(uint32_t crc) {
  char buf[9];
  std::snprintf(buf, sizeof buf, "%08x", crc);
  return buf;
}

uint32_t Crc32(std::string_view bytes, uint32_t crc) {
  // zlib takes 32-bit lengths; feed large inputs in pieces.
  while (!bytes.empty()) {
    size_t n = std::min<size_t>(bytes.size(), 1u << 30);
    crc = static_cast<uint32_t>(crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(n)));
    bytes.remove_prefix(n);
  }
  return crc;
}

// A negative length reads to the end of the file. Otherwise the exact count must be there: asking
// for 100 bytes where 60 remain leaves 40 in `left` and returns none.
std::optional<uint32_t> FileCrc32(const std::string& path, int64_t offset, int64_t length) {
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!f || fseeko(f.get(), offset, SEEK_SET) != 0) return std::nullopt;
  std::vector<char> buf(1 << 16);
  uint32_t crc = 0;
  int64_t left = length;
  while (length < 0 || left > 0) {
    size_t want = length < 0 ? buf.size() : static_cast<size_t>(std::min<int64_t>(left, buf.size()));
    size_t got = std::fread(buf.data(), 1, want, f.get());
    crc = Crc32({buf.data(), got}, crc);
    if (length >= 0) left -= static_cast<int64_t>(got);
    // A short read means end of file or an error; the checks after the loop tell them apart.
    if (got < want) break;
  }
  if (length >= 0 && left > 0) return std::nullopt;
  if (std::ferror(f.get())) return std::nullopt;
  return crc;
}

bool FileIsWhole(const std::string& path, int64_t len, const std::string* hash) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  // Size and type come from the open descriptor, so they describe the same file that is read below
  // even if the path is replaced meanwhile.
  bool whole = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == len;
  if (whole && hash) {
    // Checks run over thousands of small files: one buffer per thread, no allocation per file.
    thread_local std::vector<char> buf(1 << 16);
    uint32_t crc = 0;
    int64_t left = len;
    off_t at = 0;
    while (left > 0) {
      ssize_t got = ::pread(fd, buf.data(), static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(buf.size()))), at);
      if (got < 0 && errno == EINTR) continue;
      // The file shrank after fstat or failed to read; `left` stays above 0, so it is not whole.
      if (got <= 0) break;
      crc = Crc32({buf.data(), static_cast<size_t>(got)}, crc);
      left -= got;
      at += got;
    }
    // An empty file keeps CRC 0 and so matches only "00000000".
    whole = left == 0 && HashMatches(crc, *hash);
  }
  ::close(fd);
  return whole;
}

bool HashEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Each digit shifts the value by four bits, so "0000001f" ends as 1 * 16 + 15 = 31. Exactly eight
// digits fill the 32 bits, and any other length is refused.
bool HashMatches(uint32_t crc, std::string_view hash) {
  if (hash.size() != 8) return false;
  uint32_t value = 0;
  for (char c : hash) {
    int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (digit < 0) return false;
    value = value << 4 | static_cast<uint32_t>(digit);
  }
  return value == crc;
}

// Returns a view into the caller's text, which must outlive it. A path ending in a separator gives
// an empty name.
std::string_view FileNamePart(std::string_view path) {
  size_t p = path.find_last_of("/\\");
  return p == std::string_view::npos ? path : path.substr(p + 1);
}

std::string_view FolderPart(std::string_view path) {
  size_t p = path.find_last_of("/\\");
  return p == std::string_view::npos ? std::string_view{} : path.substr(0, p);
}

}  // namespace vesk
