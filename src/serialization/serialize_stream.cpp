/*
 * Keeps one cursor, a logical size and a capacity over storage that is either owned or borrowed
 * from the caller. Resets choose the storage, and SetStorage keeps the pointer, capacity and
 * writable limit in step, so it must follow each change of m_owned. Writes that do not fit in
 * place go through MakeRoom, which grows the storage or copies a borrowed buffer before any byte
 * changes.
 */
#include "serialization/serialize_stream.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace {
constexpr int64_t kPage = 4096;
constexpr int64_t kMaxCapacity = std::numeric_limits<int32_t>::max();

int32_t ClampToInt32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, 0, kMaxCapacity));
}
}  // namespace

int32_t serialization_detail::GrowTarget(int32_t capacity, int32_t cursor, int32_t extra) {
  if (extra < 1 || static_cast<int64_t>(cursor) + extra <= capacity) return 0;
  int64_t rounded = (static_cast<int64_t>(extra) + kPage - 1) / kPage * kPage;
  // With capacity 4096, cursor 4094 and 4 extra bytes, the request rounds to 4096 and the target
  // is 4096 + 8192 = 12288. An empty stream asked for 1 byte gets 4096.
  int64_t wanted = std::max<int64_t>(rounded + 2 * static_cast<int64_t>(capacity), kPage);
  // A cursor left past the capacity by a fixed-width read still needs room.
  wanted = std::max<int64_t>(wanted, static_cast<int64_t>(cursor) + extra);
  return ClampToInt32(wanted);
}

CSerialzieStream::CSerialzieStream(SerializeType mode) { ResetStream(mode); }

CSerialzieStream::CSerialzieStream(SerializeType mode, const void* buffer, int32_t n) {
  ResetStream(mode, buffer, n);
}

void CSerialzieStream::Reset(SerializeType mode) {
  m_arType = mode;
  m_bLittleByte = std::endian::native == std::endian::little;
  m_nPos = 0;
  m_nSize = 0;
}

void CSerialzieStream::ResetStream(SerializeType mode) {
  // Owned storage keeps its capacity and old bytes, so a reused archive can write again without
  // allocating.
  Reset(mode);
  if (m_bBorrowed)  // a caller's buffer is not ours to keep
    SetStorage(m_owned.data(), static_cast<int32_t>(m_owned.size()), false);
}

void CSerialzieStream::ResetStream(SerializeType mode, const void* buffer, int32_t n) {
  Reset(mode);
  // A null buffer or a negative length counts as empty input.
  n = buffer ? std::max(n, 0) : 0;
  if (mode == SerializeType::read) {
    SetStorage(static_cast<const uint8_t*>(buffer), n, true);
    m_nSize = n;
    return;
  }
  m_owned.assign(static_cast<const uint8_t*>(buffer), static_cast<const uint8_t*>(buffer) + n);
  SetStorage(m_owned.data(), n, false);
  m_nSize = n;
}

void CSerialzieStream::ResetStream(SerializeType mode, std::vector<uint8_t> bytes) {
  Reset(mode);
  m_owned = std::move(bytes);
  if (m_owned.size() > static_cast<size_t>(kMaxCapacity)) m_owned.resize(kMaxCapacity);
  SetStorage(m_owned.data(), static_cast<int32_t>(m_owned.size()), false);
  m_nSize = m_nSizeMax;
}

void CSerialzieStream::reserve(int32_t capacity) {
  if (m_nSizeMax >= capacity) return;
  std::vector<uint8_t> grown(static_cast<size_t>(capacity));
  // Copy before replacing m_owned, since m_pData may point into it. Only bytes up to the logical
  // size survive; the rest of the new storage is zero.
  std::copy_n(m_pData, m_nSize, grown.data());
  m_owned = std::move(grown);
  SetStorage(m_owned.data(), capacity, false);
}

void CSerialzieStream::auto_grow(int32_t extra) {
  if (int32_t target = serialization_detail::GrowTarget(m_nSizeMax, m_nPos, extra)) reserve(target);
}

bool CSerialzieStream::MakeRoom(int32_t count) {
  auto_grow(count);
  // Growth stops at the int32 maximum, so a request beyond that still does not fit and the write
  // is dropped. If growth already moved the data into owned storage, OwnStorage does nothing.
  if (!Fits(count)) return false;
  OwnStorage();
  return true;
}

void CSerialzieStream::OwnStorage() {
  if (!m_bBorrowed) return;  // copy on first write: the caller's buffer stays untouched
  m_owned.assign(m_pData, m_pData + m_nSizeMax);
  SetStorage(m_owned.data(), m_nSizeMax, false);
}

void CSerialzieStream::WriteZeros(int32_t count) {
  if (count <= 0) return;
  if (static_cast<int64_t>(count) > static_cast<int64_t>(m_nWritable) - m_nPos) {
    if (!MakeRoom(count)) return;
  }
  std::fill_n(m_owned.data() + m_nPos, count, uint8_t{0});
  Advance(count);
}

void CSerialzieStream::Write(const void* buffer, int32_t offset, int32_t count) {
  if (count <= 0 || !buffer) return;
  WriteBytes(static_cast<const uint8_t*>(buffer) + offset, count);
}

int32_t CSerialzieStream::Read(void* buffer, int32_t offset, int32_t count) {
  // Bounded by the logical size, not the capacity as in ReadBytes, and a short read returns what
  // is there.
  int64_t n = std::min<int64_t>(count, static_cast<int64_t>(m_nSize) - m_nPos);
  if (n <= 0 || !buffer) return 0;
  std::memcpy(static_cast<uint8_t*>(buffer) + offset, m_pData + m_nPos, static_cast<size_t>(n));
  m_nPos += static_cast<int32_t>(n);
  return static_cast<int32_t>(n);
}

int64_t CSerialzieStream::Seek(int64_t offset, SeekOrigin origin) {
  int64_t pos = m_nPos;
  switch (origin) {
    case SeekOrigin::Begin: pos = offset; break;
    case SeekOrigin::Current: pos = pos + offset; break;
    // End counts backwards: offset 3 at size 10 gives position 7.
    case SeekOrigin::End: pos = static_cast<int64_t>(m_nSize) - offset; break;
  }
  m_nPos = static_cast<int32_t>(std::clamp<int64_t>(pos, 0, m_nSizeMax));
  // Seeking forward while writing extends the size over the skipped bytes, which keep their stored
  // contents.
  if (m_arType != SerializeType::read && m_nPos > m_nSize) m_nSize = m_nPos;
  return m_nPos;
}

void CSerialzieStream::SetLength(int64_t n) {
  // Changes only the logical size, never the storage, and pulls the cursor back if it lies beyond.
  m_nSize = static_cast<int32_t>(std::clamp<int64_t>(n, 0, m_nSizeMax));
  if (m_nPos > m_nSize) m_nPos = m_nSize;
}

void CSerialzieStream::Skip(int64_t bytes) {
  // Limited to the int32 range rather than the capacity, so the cursor may pass the end.
  m_nPos = ClampToInt32(static_cast<int64_t>(m_nPos) + bytes);
}

void CSerialzieStream::swap_int(int32_t width, int32_t position) {
  if (width != 2 && width != 4 && width != 8) return;
  if (position < 0 || static_cast<int64_t>(position) + width > m_nSizeMax) return;
  // Must come first: over a borrowed buffer, m_owned does not hold the stream's data.
  OwnStorage();
  std::reverse(m_owned.begin() + position, m_owned.begin() + position + width);
}
