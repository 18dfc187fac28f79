/*
 * Turns typed values into the archive's byte layout and back, on top of the growable stream in
 * m_arFile. Variable-length data is a four-byte count followed by its payload, while fixed-width
 * fields have no count and are padded with zeros. Both directions share one cursor, so reads must
 * follow the order and widths of the writes exactly. A named archive opened for writing collects
 * everything in memory until Flush, Close or the destructor hands it to the file helper. Compound
 * values are built from the scalar overloads, and the paired ReadWrite functions choose a
 * direction from IsLoading.
 */
#include "serialization/serialize.h"

#include <algorithm>
#include <bit>
#include <limits>

#include "serialization/archive_file.h"
#include "serialization/utf.h"

using serialization_detail::DecodeUtf32LE;
using serialization_detail::EncodeUtf32LE;

namespace {
constexpr int32_t kRgbaBytes = 4;
constexpr int32_t kVec3Bytes = 12;

// Alpha is stored first: r=1, g=2, b=3, a=4 becomes the bytes 4, 1, 2, 3. GetArgb must mirror this
// order.
void PutArgb(uint8_t* out, const engine::Rgba32& c) {
  out[0] = c.a, out[1] = c.r, out[2] = c.g, out[3] = c.b;
}
engine::Rgba32 GetArgb(const uint8_t* in) { return {in[1], in[2], in[3], in[0]}; }
}  // namespace

CSerialize::CSerialize(SerializeType mode) : m_arFile(mode), m_arType(mode) {}

CSerialize::CSerialize(SerializeType mode, const void* buffer, int32_t n)
    : m_arFile(mode, buffer, n), m_arType(mode) {}

CSerialize::CSerialize(SerializeType mode, const std::string& filePath)
    : m_arFile(mode), m_arType(mode), m_szFileName(filePath) {
  // Only read mode loads the file now; other modes just keep the name for Flush. If no bytes come
  // back, the stream stays empty and later reads take their short-data paths.
  if (mode != SerializeType::read) return;
  if (auto bytes = serialization_detail::ReadWholeFile(filePath)) m_arFile.ResetStream(mode, std::move(*bytes));
}

CSerialize::~CSerialize() {
  // Read archives and archives without a file name have nothing to write out.
  if (m_arType != SerializeType::read && !m_szFileName.empty()) Close();
}

CSerialize& CSerialize::ReadStream(const void* buffer, int32_t n) {
  static CSerialize s_readAr(SerializeType::read);
  // The one static archive borrows the buffer rather than copying it, so the buffer must stay
  // alive until reading is finished.
  s_readAr.ResetStream(SerializeType::read, buffer, n);
  return s_readAr;
}

CSerialize& CSerialize::WriteStream() {
  static CSerialize s_writeAr(SerializeType::write);
  s_writeAr.ResetStream(SerializeType::write);
  return s_writeAr;
}

void CSerialize::ResetStream(SerializeType mode) {
  // The mode is held here and in the stream. Both must change together, because IsLoading looks
  // only at this copy.
  m_arType = mode;
  m_arFile.ResetStream(mode);
  m_nVersion = 0;
}

void CSerialize::ResetStream(SerializeType mode, const void* buffer, int32_t n) {
  m_arType = mode;
  m_arFile.ResetStream(mode, buffer, n);
  m_nVersion = 0;
}

void CSerialize::Flush() {
  // The byte count passed is the cursor, not the capacity, so unused storage stays out of the
  // file. The stream is emptied only when the helper reports success; otherwise the data remains
  // for another Flush.
  if (serialization_detail::FlushArchiveToFile(m_szFileName, m_arType, m_bCreate, m_arFile.GetBuffer().data(),
                                               m_arFile.GetBufferSize())) {
    m_arFile.Flush();
  }
}

void CSerialize::Close() {
  // Flush needs the mode and the file name, so it must run before they are reset below. Afterwards
  // the destructor finds read mode and does not write again.
  Flush();
  m_bCreate = false;
  m_arType = SerializeType::read;
  m_szFileName.clear();
}

int32_t CSerialize::ClampSize(size_t n) {
  return static_cast<int32_t>(std::min<size_t>(n, std::numeric_limits<int32_t>::max()));
}

int32_t CSerialize::CountIO(int32_t size) {
  // When loading, the size argument is ignored and the stored count, capped, decides how many
  // items the caller handles.
  if (IsLoading()) return serialization_detail::CapCount(ReadCount());
  Write(size);
  return size;
}

// --- texts -----------------------------------------------------------------

void CSerialize::Write(std::string_view text) {
  int32_t n = ClampSize(text.size());
  Write(n);
  m_arFile.WriteBytes(text.data(), n);
}

bool CSerialize::TryReadText(std::string& text) {
  int32_t n;
  // The length is checked before the resize, so a damaged count cannot cause a huge allocation.
  // With a count of 100 and 10 bytes left this returns false, and the cursor stays just after the
  // count.
  if (!m_arFile.ReadLE(n) || n < 0 || !m_arFile.Fits(n)) return false;
  text.resize(static_cast<size_t>(n));
  m_arFile.ReadBytes(text.data(), n);
  return true;
}

void CSerialize::Read(std::string& text) {
  if (!TryReadText(text)) text.clear();
}

std::string CSerialize::ReadString(std::string_view def) {
  std::string text;
  return TryReadText(text) ? text : std::string(def);
}

// --- compound values -------------------------------------------------------

void CSerialize::Write(const engine::Vec3& v) {
  Write(v.x), Write(v.y), Write(v.z);
}
void CSerialize::Read(engine::Vec3& v) {
  Read(v.x), Read(v.y), Read(v.z);
}
void CSerialize::Write(const engine::Quat& v) {
  Write(v.x), Write(v.y), Write(v.z), Write(v.w);
}
void CSerialize::Read(engine::Quat& v) {
  Read(v.x), Read(v.y), Read(v.z), Read(v.w);
}

void CSerialize::Write(const engine::RectF& v) {
  Write(v.xMin()), Write(v.yMin()), Write(v.xMax()), Write(v.yMax());
}
void CSerialize::Read(engine::RectF& v) {
  // Missing edges become 0 rather than keeping the rectangle's old values, because all four
  // setters run regardless.
  float xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  Read(xMin), Read(yMin), Read(xMax), Read(yMax);
  v.SetXMin(xMin), v.SetYMin(yMin), v.SetXMax(xMax), v.SetYMax(yMax);
}

void CSerialize::Write(const engine::Box3& v) {
  Write(v.min()), Write(v.max());
}
void CSerialize::Read(engine::Box3& v) {
  engine::Vec3 lo, hi;
  Read(lo), Read(hi);
  v.SetMinMax(lo, hi);
}

void CSerialize::Write(const engine::Rgba32& v) {
  uint8_t bytes[kRgbaBytes];
  PutArgb(bytes, v);
  m_arFile.WriteBytes(bytes, kRgbaBytes);
}
void CSerialize::Read(engine::Rgba32& v) {
  uint8_t bytes[kRgbaBytes];
  // All four bytes are read or none, so a truncated colour keeps its previous value.
  if (m_arFile.ReadBytes(bytes, kRgbaBytes)) v = GetArgb(bytes);
}

// --- typed arrays ----------------------------------------------------------

// On a little-endian host the stored bytes are the elements' own bytes, so
// the payload is copied in one piece.
template <class T>
void CSerialize::WriteScalars(const Array<T>& v) {
  // Keeps the payload's byte length within int32: for four-byte elements the limit is 536870911,
  // or 2147483644 bytes.
  constexpr size_t kMaxElements = std::numeric_limits<int32_t>::max() / sizeof(T);
  int32_t n = v ? ClampSize(std::min(v->size(), kMaxElements)) : 0;
  Write(n);
  if constexpr (std::endian::native == std::endian::little) {
    if (n > 0) m_arFile.WriteBytes(v->data(), n * static_cast<int32_t>(sizeof(T)));
  } else {
    for (int32_t i = 0; i < n; ++i) Write((*v)[i]);
  }
}

template <class T>
void CSerialize::ReadScalars(Array<T>& v) {
  int32_t n = ReadCount();
  // The product is taken in 64 bits: 1073741824 four-byte elements would wrap to 0 in 32 bits and
  // pass the test. Checking first also keeps the allocation within the data actually present.
  if (n <= 0 || !m_arFile.Fits(static_cast<int64_t>(sizeof(T)) * n)) {
    v.reset();
    return;
  }
  v.emplace(static_cast<size_t>(n));
  if constexpr (std::endian::native == std::endian::little) {
    m_arFile.ReadBytes(v->data(), n * static_cast<int32_t>(sizeof(T)));
  } else {
    for (T& e : *v) Read(e);
  }
}

void CSerialize::Write(const Array<uint8_t>& v) {
  int32_t n = v ? ClampSize(v->size()) : 0;
  Write(n);
  if (n > 0) m_arFile.WriteBytes(v->data(), n);
}
void CSerialize::Read(Array<uint8_t>& v) {
  int32_t n = ReadCount();
  if (n <= 0 || !m_arFile.Fits(n)) {
    v.reset();
    return;
  }
  v.emplace(static_cast<size_t>(n));
  m_arFile.ReadBytes(v->data(), n);
}

void CSerialize::Write(const Array<int32_t>& v) { WriteScalars(v); }
void CSerialize::Read(Array<int32_t>& v) { ReadScalars(v); }
void CSerialize::Write(const Array<uint32_t>& v) { WriteScalars(v); }
void CSerialize::Read(Array<uint32_t>& v) { ReadScalars(v); }
void CSerialize::Write(const Array<float>& v) { WriteScalars(v); }
void CSerialize::Read(Array<float>& v) { ReadScalars(v); }

void CSerialize::Write(const Array<std::string>& v) {
  int32_t n = v ? ClampSize(v->size()) : 0;
  Write(n);
  for (int32_t i = 0; i < n; ++i) Write((*v)[i]);
}
// The fit test counts 4 bytes per text from the start of the stream, as the
// format has always done; elements past the data read as empty texts.
void CSerialize::Read(Array<std::string>& v) {
  int32_t n = ReadCount();
  // With a capacity of 12 and a count of 3 at the start, the test passes although only 8 bytes
  // follow: room for two empty texts, while the third finds no length and is cleared.
  if (n <= 0 || 4 * static_cast<int64_t>(n) > m_arFile.Capacity()) {
    v.reset();
    return;
  }
  v.emplace(static_cast<size_t>(n));
  for (std::string& e : *v) Read(e);
}

void CSerialize::Write(const Array<engine::Vec3>& v) {
  int32_t n = v ? ClampSize(v->size()) : 0;
  Write(n);
  for (int32_t i = 0; i < n; ++i) Write((*v)[i]);
}
// Like texts, the fit test does not count the cursor; missing vectors read as zero.
void CSerialize::Read(Array<engine::Vec3>& v) {
  int32_t n = ReadCount();
  if (n <= 0 || kVec3Bytes * static_cast<int64_t>(n) > m_arFile.Capacity()) {
    v.reset();
    return;
  }
  v.emplace(static_cast<size_t>(n));
  // A vector cut off by the end of the data still receives the components that fit.
  for (engine::Vec3& e : *v) Read(e);
}

void CSerialize::Write(const Array<engine::Rgba32>& v) {
  constexpr size_t kMaxElements = std::numeric_limits<int32_t>::max() / kRgbaBytes;
  int32_t n = v ? ClampSize(std::min(v->size(), kMaxElements)) : 0;
  Write(n);
  if (n == 0) return;
  // Colours are reordered into one block first, so the stream checks its room and grows once
  // instead of once per colour.
  std::vector<uint8_t> payload(static_cast<size_t>(n) * kRgbaBytes);
  for (int32_t i = 0; i < n; ++i) PutArgb(payload.data() + kRgbaBytes * i, (*v)[i]);
  m_arFile.WriteBytes(payload.data(), ClampSize(payload.size()));
}
void CSerialize::Read(Array<engine::Rgba32>& v) {
  int32_t n = ReadCount();
  if (n <= 0 || !m_arFile.Fits(static_cast<int64_t>(kRgbaBytes) * n)) {
    v.reset();
    return;
  }
  v.emplace(static_cast<size_t>(n));
  for (engine::Rgba32& e : *v) Read(e);
}

// --- fixed-width fields ----------------------------------------------------

void CSerialize::WriteStringUTF8(std::string_view text, int32_t width) {
  if (width <= 0) return;
  // The cut counts bytes, not characters. At width 4, "ab" is stored with two zeros after it, and
  // "abcdef" as "abcd" with no terminator.
  int32_t used = std::min(width, ClampSize(text.size()));
  // Making room for the whole field first avoids a second growth for the padding.
  m_arFile.auto_grow(width);
  m_arFile.WriteBytes(text.data(), used);
  m_arFile.WriteZeros(width - used);
}

std::string CSerialize::ReadStringUTF8(int32_t width) {
  if (width < 0) return {};
  std::string text;
  if (width > 0 && m_arFile.Fits(width)) {
    const char* field = reinterpret_cast<const char*>(m_arFile.GetBuffer().data() + m_arFile.Position());
    // The text ends at the first zero byte, or fills the whole width if there is none.
    text.assign(field, std::find(field, field + width, '\0'));
  }
  // The full width is consumed even when the field did not fit, so width 8 with 5 bytes left gives
  // an empty text and moves the cursor by 8.
  m_arFile.Skip(width);
  return text;
}

void CSerialize::WriteStringUTF32(std::string_view text, int32_t width) {
  // The width counts four-byte units; the upper bound keeps 4 * width from overflowing.
  if (width <= 0 || width > std::numeric_limits<int32_t>::max() / 4) return;
  int32_t bytes = 4 * width;
  std::vector<uint8_t> units = EncodeUtf32LE(text);
  // bytes is a multiple of four, so a cut never splits a unit.
  int32_t used = std::min(bytes, ClampSize(units.size()));
  m_arFile.auto_grow(bytes);
  m_arFile.WriteBytes(units.data(), used);
  m_arFile.WriteZeros(bytes - used);
}

std::string CSerialize::ReadStringUTF32(int32_t width) {
  int64_t bytes = 4 * static_cast<int64_t>(width);
  if (bytes < 0) return {};
  std::string text;
  if (bytes > 0 && m_arFile.Fits(bytes)) {
    const uint8_t* field = m_arFile.GetBuffer().data() + m_arFile.Position();
    size_t units = 0;
    // A unit ends the text only when all four bytes are zero. The letter A is 41 00 00 00 in hex,
    // so testing single bytes would stop inside it.
    while (units < static_cast<size_t>(width) &&
           (field[4 * units] | field[4 * units + 1] | field[4 * units + 2] | field[4 * units + 3]) != 0) {
      ++units;
    }
    text = DecodeUtf32LE(field, units);
  }
  m_arFile.Skip(bytes);
  return text;
}

void CSerialize::WriteArray(const Array<uint8_t>& bytes, int32_t width) {
  if (width <= 0) return;
  // An array longer than the field is cut to width; a shorter one is padded below.
  int32_t used = bytes ? std::min(width, ClampSize(bytes->size())) : 0;
  m_arFile.auto_grow(width);
  if (used > 0) m_arFile.WriteBytes(bytes->data(), used);
  m_arFile.WriteZeros(width - used);
}

void CSerialize::ReadArray(Array<uint8_t>& bytes, int32_t width) {
  width = std::max(width, 0);
  if (!bytes) bytes.emplace();
  if (bytes->size() < static_cast<size_t>(width)) bytes->resize(static_cast<size_t>(width));
  // Remaining is negative when the cursor stands past the capacity, hence the lower clamp. Unlike
  // the fixed-width texts, this advances only by the bytes copied: width 8 with 5 left copies 5,
  // and the other elements keep their values.
  int32_t n = static_cast<int32_t>(std::clamp<int64_t>(m_arFile.Remaining(), 0, width));
  m_arFile.ReadBytes(bytes->data(), n);
}

void CSerialize::ReadWriteStringUTF8(std::string& text, int32_t width) {
  if (IsLoading()) {
    text = ReadStringUTF8(width);
  } else {
    WriteStringUTF8(text, width);
  }
}

void CSerialize::ReadWriteStringUTF32(std::string& text, int32_t width) {
  if (IsLoading()) {
    text = ReadStringUTF32(width);
  } else {
    WriteStringUTF32(text, width);
  }
}

void CSerialize::ReadWriteArray(Array<uint8_t>& bytes, int32_t width) {
  if (IsLoading()) {
    ReadArray(bytes, width);
  } else {
    WriteArray(bytes, width);
  }
}
