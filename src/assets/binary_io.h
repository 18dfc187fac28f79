#pragma once
// Little-endian integers and length-prefixed strings, as the version list and
// the packed file store them. A string is its UTF-8 byte length in groups of
// 7 bits, lowest group first, the top bit set on every byte but the last,
// followed by the bytes.
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "assets/vfile.h"

namespace vesk {

class ByteWriter {
 public:
  void I32(int32_t v);
  void I64(int64_t v);
  void Str(std::string_view s);
  const std::string& data() const { return out_; }

 private:
  std::string out_;
};

// Reads from a stream; the first failure sticks and names what was being read.
class ByteReader {
 public:
  // Strings longer than this are taken as corruption, not as data.
  static constexpr uint32_t kMaxString = 1u << 16;

  explicit ByteReader(std::istream& in) : in_(in) {}
  bool I32(int32_t& v, const char* what);
  bool I64(int64_t& v, const char* what);
  bool Str(std::string& s, const char* what);
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  int64_t position() const { return pos_; }
  void Fail(std::string message);

 private:
  bool Raw(void* dst, size_t n, const char* what);
  std::istream& in_;
  std::string error_;
  int64_t pos_ = 0;
};

// Reads an entry count and that many entries (name, len, hash), numbering
// them in order. A count that the file of `fileSize` bytes cannot hold, or a
// negative length, fails the reader.
void ReadVFileEntries(ByteReader& r, uint64_t fileSize, std::vector<VFile>& files);

}  // namespace vesk
