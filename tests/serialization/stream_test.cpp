// CSerialzieStream: growth, cursor and size rules, and reading a caller's
// buffer in place.
#include <gtest/gtest.h>

#include <vector>

#include "serialization/serialize_stream.h"

namespace {

TEST(SerialzieStream, GrowthFollowsPagesPlusDoubleCapacity) {
  struct Case {
    const char* name;
    std::vector<int32_t> writes;  // sizes of consecutive Write calls
    int32_t capacity, size;
  };
  // Capacity moves in 4096-byte pages, and growing an existing buffer also doubles it: one byte
  // more than 8192 gives 2 * 8192 + 4096 = 20480. Exactly 4096 bytes do not spill into a second
  // page. Counts of zero or less write nothing and allocate nothing.
  const Case cases[] = {
      {"one byte then an int32", {1, 4}, 4096, 5},
      {"5000 bytes at once", {5000}, 8192, 5000},
      {"a byte past a full 8192", {5000, 3192, 1}, 20480, 8193},
      {"exactly one page", {4096}, 4096, 4096},
      {"nothing", {0, -3}, 0, 0},
  };
  for (const Case& c : cases) {
    CSerialzieStream s(SerializeType::write);
    std::vector<uint8_t> bytes(8192, 0xAB);
    for (int32_t n : c.writes) s.Write(bytes.data(), 0, n);
    EXPECT_EQ(s.Capacity(), c.capacity) << c.name;
    EXPECT_EQ(s.Length(), c.size) << c.name;
    EXPECT_EQ(s.Position(), c.size) << c.name;
  }
}

TEST(SerialzieStream, SeekClampsAndRaisesSizeOnlyWhenWriting) {
  struct Case {
    SerializeType mode;
    int64_t offset;
    SeekOrigin origin;
    int64_t position, size;
  };
  // Each case starts with 10 bytes written, the cursor at 10 and a capacity of 4096. An offset
  // from the end counts backwards, so 3 leads to 10 - 3 = 7. Seeking never grows the storage, so a
  // far target stops at 4096, and an unknown origin leaves the cursor alone.
  const Case cases[] = {
      {SerializeType::write, -5, SeekOrigin::Begin, 0, 10},
      {SerializeType::write, 20, SeekOrigin::Begin, 20, 20},
      {SerializeType::write, 3, SeekOrigin::End, 7, 10},
      {SerializeType::write, 5, SeekOrigin::Current, 15, 15},
      {SerializeType::write, 1 << 20, SeekOrigin::Begin, 4096, 4096},
      {SerializeType::append, 30, SeekOrigin::Begin, 30, 30},
      {SerializeType::write, 2, static_cast<SeekOrigin>(9), 10, 10},
  };
  for (const Case& c : cases) {
    CSerialzieStream s(c.mode);
    uint8_t ten[10] = {};
    s.Write(ten, 0, 10);
    EXPECT_EQ(s.Seek(c.offset, c.origin), c.position);
    EXPECT_EQ(s.Position(), c.position);
    EXPECT_EQ(s.Length(), c.size);
  }
  const uint8_t data[10] = {};
  CSerialzieStream r(SerializeType::read, data, 10);
  // A reader cannot move past its data, because the bytes beyond it are not part of the stream.
  EXPECT_EQ(r.Seek(20, SeekOrigin::Begin), 10);
  EXPECT_EQ(r.Length(), 10);
}

TEST(SerialzieStream, ReadCopiesWhatIsLeftBeforeTheSize) {
  const uint8_t data[] = {1, 2, 3, 4, 5};
  CSerialzieStream s(SerializeType::read, data, 5);
  uint8_t out[8] = {};
  // The offset of 1 applies to the destination. The source is always read from the cursor.
  EXPECT_EQ(s.Read(out, 1, 3), 3);
  EXPECT_EQ(out[1], 1);
  EXPECT_EQ(out[3], 3);
  // Only 4 and 5 are left, so a request for 8 returns 2, and the next one returns 0 to signal the
  // end.
  EXPECT_EQ(s.Read(out, 0, 8), 2);
  EXPECT_EQ(out[1], 5);
  EXPECT_EQ(s.Read(out, 0, 8), 0);
  EXPECT_EQ(s.Position(), 5);
}

TEST(SerialzieStream, SetLengthClampsAndPullsTheCursorBack) {
  CSerialzieStream s(SerializeType::write);
  uint8_t ten[10] = {};
  s.Write(ten, 0, 10);
  s.SetLength(4);
  EXPECT_EQ(s.Length(), 4);
  EXPECT_EQ(s.Position(), 4);
  // The size can be raised as far as the capacity of 4096 but no further, and the cursor stays at
  // 4.
  s.SetLength(1 << 20);
  EXPECT_EQ(s.Length(), 4096);
  EXPECT_EQ(s.Position(), 4);
  s.SetLength(-1);
  EXPECT_EQ(s.Length(), 0);
}

TEST(SerialzieStream, ReadModeUsesTheCallersBufferAndNeverWritesIt) {
  uint8_t data[] = {1, 2, 3, 4};
  CSerialzieStream s(SerializeType::read, data, 3);
  EXPECT_EQ(s.GetBuffer().data(), data);
  EXPECT_EQ(s.Capacity(), 3);
  EXPECT_TRUE(s.CanRead());
  uint8_t nine = 9;
  // The first write moves the stream onto its own copy, giving 9 2 3. The swap then reverses the
  // two bytes from index 1, giving 9 3 2, and the caller's array stays as it was.
  s.Write(&nine, 0, 1);
  s.swap_int(2, 1);
  EXPECT_EQ(data[0], 1);
  EXPECT_EQ(data[1], 2);
  EXPECT_NE(s.GetBuffer().data(), data);
  EXPECT_EQ(s.GetBuffer()[0], 9);
  EXPECT_EQ(s.GetBuffer()[1], 3);
  EXPECT_EQ(s.GetBuffer()[2], 2);
}

TEST(SerialzieStream, WriteModeCopiesASuppliedBuffer) {
  uint8_t data[] = {1, 2, 3};
  CSerialzieStream s(SerializeType::append, data, 3);
  // A writing stream copies the bytes at once, into storage of exactly their length.
  EXPECT_NE(s.GetBuffer().data(), data);
  EXPECT_EQ(s.Capacity(), 3);
  EXPECT_EQ(s.Length(), 3);
  EXPECT_FALSE(s.CanRead());
  EXPECT_TRUE(s.CanSeek());
}

TEST(SerialzieStream, ResetKeepsTheStorageSoAReusedStreamGrowsOnce) {
  CSerialzieStream s(SerializeType::write);
  std::vector<uint8_t> bytes(5000);
  s.Write(bytes.data(), 0, 5000);
  const uint8_t* storage = s.GetBuffer().data();
  s.ResetStream(SerializeType::write);
  EXPECT_EQ(s.Length(), 0);
  EXPECT_EQ(s.Position(), 0);
  s.Write(bytes.data(), 0, 5000);
  EXPECT_EQ(s.GetBuffer().data(), storage);
  EXPECT_EQ(s.Capacity(), 8192);
  // Flush empties the stream but keeps its storage, as ResetStream does.
  s.Flush();
  EXPECT_EQ(s.GetBufferSize(), 0);
  EXPECT_EQ(s.Capacity(), 8192);
}

TEST(SerialzieStream, SwapIntReversesOnlyWholeWidthsInsideTheData) {
  const uint8_t data[] = {1, 2, 3, 4, 5, 6, 7, 8};
  CSerialzieStream s(SerializeType::write, data, 8);
  // Reverses bytes 0 to 3. The last of the three calls would need bytes 4 to 11 of an 8-byte
  // stream, so it changes nothing.
  s.swap_int(4, 0);
  s.swap_int(3, 4);  // not a width
  s.swap_int(8, 4);  // past the end
  std::vector<uint8_t> got(s.GetBuffer().begin(), s.GetBuffer().end());
  EXPECT_EQ(got, (std::vector<uint8_t>{4, 3, 2, 1, 5, 6, 7, 8}));
  s.AutoSwapInt(2, 0);  // a little-endian host swaps nothing
  // Byte 0 is 4 from the first swap; another two-byte swap would have made it 3.
  EXPECT_EQ(s.GetBuffer()[0], 4);
}

}  // namespace
