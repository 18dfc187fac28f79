#pragma once
// CSerialzieStream: the growable little-endian byte stream under CSerialize.
//
// In read mode over a caller's buffer the stream reads that buffer in place
// (the caller keeps it alive and unchanged while the stream uses it); any
// write into such a stream first takes a private copy, so a caller's buffer
// is never modified. In write and append mode a supplied buffer is copied.
//
// The cursor may stand past the capacity after a fixed-width read that did
// not fit (that read still consumes its full width); every access checks
// against the capacity with 64-bit arithmetic, so such a cursor only makes
// reads fail and writes grow far enough.
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "serialization/serialize_type.h"

namespace serialization_detail {
// The capacity a stream grows to when extra bytes at the cursor do not fit:
// the request rounded up to whole 4096-byte pages plus twice the current
// capacity, at least 4096 (and always enough for the request); 0 when no
// growth is needed.
int32_t GrowTarget(int32_t capacity, int32_t cursor, int32_t extra);
}  // namespace serialization_detail

class CSerialzieStream {
 public:
  explicit CSerialzieStream(SerializeType mode = SerializeType::read);
  CSerialzieStream(SerializeType mode, const void* buffer, int32_t n);

  void ResetStream(SerializeType mode);
  void ResetStream(SerializeType mode, const void* buffer, int32_t n);
  // Read mode over bytes the stream owns from now on (a file's contents).
  void ResetStream(SerializeType mode, std::vector<uint8_t> bytes);

  void reserve(int32_t capacity);
  void auto_grow(int32_t extra);

  void Write(const void* buffer, int32_t offset, int32_t count);
  int32_t Read(void* buffer, int32_t offset, int32_t count);
  int64_t Seek(int64_t offset, SeekOrigin origin);
  int64_t Position() const { return m_nPos; }
  void Position(int64_t value) { Seek(value, SeekOrigin::Begin); }
  int64_t Length() const { return m_nSize; }
  void SetLength(int64_t n);
  // Discards the data (cursor and size 0); the storage is kept.
  void Flush() { m_nPos = m_nSize = 0; }
  bool CanRead() const { return m_arType == SerializeType::read; }
  bool CanSeek() const { return true; }

  std::span<const uint8_t> GetBuffer() const { return {m_pData, static_cast<size_t>(m_nSizeMax)}; }
  int32_t GetBufferSize() const { return m_nPos; }
  int32_t Capacity() const { return m_nSizeMax; }

  void swap_int(int32_t width, int32_t position);
  void AutoSwapInt(int32_t width, int32_t position) {
    if (!m_bLittleByte) swap_int(width, position);
  }

  // The bytes from the cursor to the capacity.
  int64_t Remaining() const { return static_cast<int64_t>(m_nSizeMax) - m_nPos; }
  bool Fits(int64_t bytes) const { return bytes >= 0 && bytes <= Remaining(); }

  // Appends count raw bytes at the cursor, growing once for all of them.
  void WriteBytes(const void* src, int32_t count) {
    if (count <= 0) return;
    if (static_cast<int64_t>(count) > static_cast<int64_t>(m_nWritable) - m_nPos) {
      if (!MakeRoom(count)) return;
    }
    // The cursor moves before the copy: the copy's bytes may alias anything,
    // so a cursor read after it would be loaded again.
    uint8_t* at = m_owned.data() + m_nPos;
    Advance(count);
    std::memcpy(at, src, static_cast<size_t>(count));
  }
  // Appends count zero bytes.
  void WriteZeros(int32_t count);

  // Copies count bytes from the cursor when they all fit; false otherwise.
  bool ReadBytes(void* dst, int32_t count) {
    if (!Fits(count)) return false;
    if (count > 0) std::memcpy(dst, m_pData + m_nPos, static_cast<size_t>(count));
    m_nPos += count;
    return true;
  }

  template <class T>
  void WriteLE(T value) {
    static_assert(std::is_trivially_copyable_v<T>);
    if constexpr (std::endian::native == std::endian::big && sizeof(T) > 1) value = Swapped(value);
    WriteBytes(&value, sizeof(T));
  }
  // Leaves value unchanged (and the cursor where it was) when it does not fit.
  template <class T>
  bool ReadLE(T& value) {
    T tmp;
    if (!ReadBytes(&tmp, sizeof(T))) return false;
    if constexpr (std::endian::native == std::endian::big && sizeof(T) > 1) tmp = Swapped(tmp);
    value = tmp;
    return true;
  }
  // Moves the cursor forward without reading, as fixed-width fields do.
  void Skip(int64_t bytes);

 private:
  template <class T>
  static T Swapped(T v) {
    unsigned char b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    for (size_t i = 0; i < sizeof(T) / 2; ++i) std::swap(b[i], b[sizeof(T) - 1 - i]);
    std::memcpy(&v, b, sizeof(T));
    return v;
  }
  // Ensures count writable bytes at the cursor in owned storage.
  bool MakeRoom(int32_t count);
  void OwnStorage();
  void Advance(int32_t count) {
    m_nPos += count;
    if (m_nPos > m_nSize) m_nSize = m_nPos;
  }
  void Reset(SerializeType mode);

  std::vector<uint8_t> m_owned;     // storage when the stream owns it
  const uint8_t* m_pData = nullptr;  // the storage: m_owned or a caller's buffer
  int32_t m_nSize = 0;
  int32_t m_nSizeMax = 0;
  int32_t m_nPos = 0;
  SerializeType m_arType = SerializeType::read;
  bool m_bLittleByte = true;
  bool m_bBorrowed = false;
  // The capacity writes may use in place: the capacity over owned storage, 0
  // over a caller's buffer (which a write copies first). One comparison then
  // tells a write whether it needs the slow path.
  int32_t m_nWritable = 0;
  void SetStorage(const uint8_t* data, int32_t capacity, bool borrowed) {
    m_pData = data;
    m_nSizeMax = capacity;
    m_bBorrowed = borrowed;
    m_nWritable = borrowed ? 0 : capacity;
  }
};
