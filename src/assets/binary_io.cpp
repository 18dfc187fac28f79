/*
 * Turns integers and strings into bytes and back, and parses the entry table built from them. The
 * writer appends to a string; the reader pulls from a stream, and its private Raw does the reading
 * for the public calls. After the first failure those calls return false without touching the
 * stream, so ReadVFileEntries can chain several reads and test ok() at its checkpoints.
 */
#include "assets/binary_io.h"

#include "assets/content_name.h"

namespace vesk {

namespace {

// A name from the network as a log line can show it: quoted, odd bytes escaped.
std::string Printable(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    auto u = static_cast<unsigned char>(c);
    // A control byte would break up the log line: a newline comes out as the four characters \x0a.
    // Bytes from 0x80 up pass unchanged, so UTF-8 names stay readable.
    if (u < 0x20 || u == 0x7f) {
      static const char* digits = "0123456789abcdef";
      out += "\\x";
      out += digits[u >> 4];
      out += digits[u & 15];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace

void ByteWriter::I32(int32_t v) {
  // Going through the unsigned type keeps the shifts free of sign extension; 0x01020304 is stored
  // as 04 03 02 01.
  auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) out_.push_back(static_cast<char>((u >> (8 * i)) & 0xff));
}

void ByteWriter::I64(int64_t v) {
  auto u = static_cast<uint64_t>(v);
  for (int i = 0; i < 8; ++i) out_.push_back(static_cast<char>((u >> (8 * i)) & 0xff));
}

void ByteWriter::Str(std::string_view s) {
  uint32_t n = static_cast<uint32_t>(s.size());
  // The loop tests at the end so that an empty string still writes its one length byte, 0. A
  // length of 300 gives AC 02: the low 7 bits (44) with the top bit set, then 2.
  do {
    uint8_t b = n & 0x7f;
    n >>= 7;
    if (n) b |= 0x80;
    out_.push_back(static_cast<char>(b));
  } while (n);
  out_.append(s);
}

void ByteReader::Fail(std::string message) {
  // Raw moves pos_ only after a full read, so a truncation is reported at the start of the piece
  // that was cut short.
  if (error_.empty()) error_ = std::move(message) + " at byte " + std::to_string(pos_);
}

bool ByteReader::Raw(void* dst, size_t n, const char* what) {
  if (!ok()) return false;
  in_.read(static_cast<char*>(dst), static_cast<std::streamsize>(n));
  if (static_cast<size_t>(in_.gcount()) != n) {
    Fail(std::string("truncated ") + what);
    return false;
  }
  pos_ += static_cast<int64_t>(n);
  return true;
}

bool ByteReader::I32(int32_t& v, const char* what) {
  uint8_t b[4];
  if (!Raw(b, 4, what)) return false;
  v = static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
  return true;
}

bool ByteReader::I64(int64_t& v, const char* what) {
  uint8_t b[8];
  if (!Raw(b, 8, what)) return false;
  uint64_t u = 0;
  for (int i = 7; i >= 0; --i) u = (u << 8) | b[i];
  v = static_cast<int64_t>(u);
  return true;
}

bool ByteReader::Str(std::string& s, const char* what) {
  uint32_t n = 0;
  for (int shift = 0;; shift += 7) {
    uint8_t b;
    if (!Raw(&b, 1, what)) return false;
    // Five groups, at shifts 0 to 28, cover 32 bits; a sixth length byte is refused.
    if (shift > 28) {
      Fail(std::string("bad length of ") + what);
      return false;
    }
    n |= uint32_t(b & 0x7f) << shift;
    if (!(b & 0x80)) break;
  }
  // Checked before the resize, so a corrupt length cannot cause a huge allocation.
  if (n > kMaxString) {
    Fail(std::string("oversized ") + what);
    return false;
  }
  s.resize(n);
  return n == 0 || Raw(s.data(), n, what);
}

void ReadVFileEntries(ByteReader& r, uint64_t fileSize, std::vector<VFile>& files) {
  int32_t count = 0;
  r.I32(count, "entry count");
  // Every entry takes at least 10 bytes, which bounds a believable count.
  if (r.ok() && (count < 0 || static_cast<uint64_t>(count) * 10 > fileSize))
    r.Fail("impossible entry count " + std::to_string(count));
  files.clear();
  for (int32_t i = 0; r.ok() && i < count; ++i) {
    VFile f;
    r.Str(f.name, "entry name");
    r.I64(f.len, "entry length");
    r.Str(f.hash, "entry hash");
    if (r.ok() && f.len < 0) r.Fail("negative length of " + f.name);
    if (r.ok())
      if (std::string why = UnsafeContentName(f.name); !why.empty()) r.Fail("entry name with " + why + ": " + Printable(f.name));
    // The entry is stored even if its reads or checks just failed, so callers must test r.ok()
    // before using the list.
    f.id = i;
    files.push_back(std::move(f));
  }
}

}  // namespace vesk
