// CSerialize in memory: every value kind round-trips, the bytes of a few
// records match the format by hand, and short or damaged data gives the
// neutral values.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <map>
#include <vector>

#include "serialization/serialize.h"

namespace {

using Bytes = std::vector<uint8_t>;
using engine::Box3;
using engine::Quat;
using engine::RectF;
using engine::Rgba32;
using engine::Vec3;

// Copies only the bytes up to the cursor, since the buffer behind an archive can be larger than
// what was written. The copy also stays valid when the archive is reset or destroyed.
Bytes Written(const CSerialize& ar) {
  return Bytes(ar.GetBuffer().begin(), ar.GetBuffer().begin() + ar.GetBufferSize());
}

// A record with one field of every kind, described once for both directions.
struct EveryKind : ISerializable {
  // The scalar defaults differ from the values in Sample(), so a field that is not read back shows
  // up as a mismatch.
  bool flag = false;
  uint8_t u8 = 0;
  int16_t i16 = 0;
  uint16_t u16 = 0;
  int32_t i32 = 0;
  uint32_t u32 = 0;
  int64_t i64 = 0;
  uint64_t u64 = 0;
  float f32 = 0;
  double f64 = 0;
  std::string text;
  Vec3 v3;
  Quat q;
  RectF rect;
  Box3 box;
  Rgba32 colour;
  // An Array can be absent as well as hold elements. The format stores both absent and empty as
  // count 0.
  CSerialize::Array<uint8_t> bytes;
  CSerialize::Array<int32_t> ints;
  CSerialize::Array<uint32_t> uints;
  CSerialize::Array<float> floats;
  CSerialize::Array<std::string> texts;
  CSerialize::Array<Vec3> vectors;
  CSerialize::Array<Rgba32> colours;
  // Fixed-width fields store no length, so reader and writer must agree on the width given in
  // Serialize.
  std::string fixed8, fixed32;
  CSerialize::Array<uint8_t> field;

  // The archive's mode decides whether each call reads or writes, so this one list defines the
  // layout for both directions. Reordering or removing a call changes the format.
  void Serialize(CSerialize& ar) override {
    ar.ReadWriteValue(flag), ar.ReadWriteValue(u8), ar.ReadWriteValue(i16), ar.ReadWriteValue(u16);
    ar.ReadWriteValue(i32), ar.ReadWriteValue(u32), ar.ReadWriteValue(i64), ar.ReadWriteValue(u64);
    ar.ReadWriteValue(f32), ar.ReadWriteValue(f64), ar.ReadWriteValue(text);
    ar.ReadWriteValue(v3), ar.ReadWriteValue(q), ar.ReadWriteValue(rect), ar.ReadWriteValue(box);
    ar.ReadWriteValue(colour), ar.ReadWriteValue(bytes), ar.ReadWriteValue(ints), ar.ReadWriteValue(uints);
    ar.ReadWriteValue(floats), ar.ReadWriteValue(texts), ar.ReadWriteValue(vectors), ar.ReadWriteValue(colours);
    // These three take 8 bytes, 3 units of 4 bytes, and 5 bytes: 25 in all, with no counts in
    // front.
    ar.ReadWriteStringUTF8(fixed8, 8), ar.ReadWriteStringUTF32(fixed32, 3), ar.ReadWriteArray(field, 5);
  }
};

// Several values would expose a wrong width or sign: 4000000000 does not fit in a signed 32-bit
// integer, and the int64 lies 3 above its minimum. The text mixes two- and three-byte UTF-8
// characters, so its byte length is larger than its character count.
EveryKind Sample() {
  EveryKind r;
  r.flag = true, r.u8 = 200, r.i16 = -12345, r.u16 = 54321, r.i32 = -7, r.u32 = 4000000000u;
  r.i64 = std::numeric_limits<int64_t>::min() + 3, r.u64 = 0xFEDCBA9876543210ull;
  r.f32 = 3.25f, r.f64 = -1.0 / 3.0, r.text = "héllo, 世界";
  r.v3 = {1, -2, 3.5f}, r.q = {0.1f, 0.2f, 0.3f, 0.9f}, r.rect = {1, 2, 3, 4};
  r.box = {{1, 2, 3}, {0.5f, 1, 2}}, r.colour = {10, 20, 30, 40};
  r.bytes = Bytes{0, 255, 7}, r.ints = std::vector<int32_t>{-1, 0, 1 << 30};
  r.uints = std::vector<uint32_t>{7u, 0xFFFFFFFFu}, r.floats = std::vector<float>{1.5f, -0.0f};
  r.texts = std::vector<std::string>{"a", "", "ccc"}, r.vectors = std::vector<Vec3>{{1, 2, 3}, {4, 5, 6}};
  // Both texts are shorter than their fields, 2 of 8 bytes and 2 of 3 units, so they compare equal
  // only if the padding is dropped on reading.
  r.colours = std::vector<Rgba32>{{1, 2, 3, 4}}, r.fixed8 = "ab", r.fixed32 = "é字";
  r.field = Bytes{9, 8, 7, 6, 5};
  return r;
}

// One check per field, so that a failure names the field. Floats are compared exactly because a
// round trip copies their bits and does no arithmetic.
void ExpectSame(const EveryKind& a, const EveryKind& b) {
  EXPECT_EQ(a.flag, b.flag);
  EXPECT_EQ(a.u8, b.u8);
  EXPECT_EQ(a.i16, b.i16);
  EXPECT_EQ(a.u16, b.u16);
  EXPECT_EQ(a.i32, b.i32);
  EXPECT_EQ(a.u32, b.u32);
  EXPECT_EQ(a.i64, b.i64);
  EXPECT_EQ(a.u64, b.u64);
  EXPECT_EQ(a.f32, b.f32);
  EXPECT_EQ(a.f64, b.f64);
  EXPECT_EQ(a.text, b.text);
  EXPECT_EQ(a.v3, b.v3);
  EXPECT_EQ(a.q, b.q);
  EXPECT_EQ(a.rect, b.rect);
  EXPECT_EQ(a.box, b.box);
  EXPECT_EQ(a.colour, b.colour);
  EXPECT_EQ(a.bytes, b.bytes);
  EXPECT_EQ(a.ints, b.ints);
  EXPECT_EQ(a.uints, b.uints);
  EXPECT_EQ(a.floats, b.floats);
  EXPECT_EQ(a.texts, b.texts);
  EXPECT_EQ(a.vectors, b.vectors);
  EXPECT_EQ(a.colours, b.colours);
  EXPECT_EQ(a.fixed8, b.fixed8);
  EXPECT_EQ(a.fixed32, b.fixed32);
  EXPECT_EQ(a.field, b.field);
}

TEST(BinaryArchive, EveryValueKindRoundTripsInMemory) {
  EveryKind original = Sample();
  CSerialize out(SerializeType::write);
  original.Serialize(out);
  Bytes bytes = Written(out);

  // The archive reads from the caller's memory, so the byte vector has to outlive it.
  CSerialize in(SerializeType::read, bytes.data(), static_cast<int32_t>(bytes.size()));
  EXPECT_TRUE(in.IsLoading());
  EveryKind back;
  back.Serialize(in);
  ExpectSame(original, back);
  // The cursor ends exactly at the end, so reading consumed as many bytes as writing produced.
  EXPECT_EQ(in.GetBufferSize(), static_cast<int32_t>(bytes.size()));
}

TEST(BinaryArchive, WritesTheDocumentedBytes) {
  struct Case {
    const char* name;
    std::function<void(CSerialize&)> write;
    Bytes expected;
  };
  // The less direct cases: RectF{1, 2, 3, 4} is position and size, stored as the corners 1, 2, 1 +
  // 3 = 4 and 2 + 4 = 6. The Box3 has centre 1 and half-size 1 on each axis, stored as min 0 and
  // max 2. The int64 1 << 40 sets the sixth byte, as 40 / 8 = 5 lower bytes come first. The UTF-32
  // field holds the code point 0xE9, not its two UTF-8 bytes.
  const Case cases[] = {
      {"int32 little-endian", [](CSerialize& a) { a.Write(int32_t{0x01020304}); }, {4, 3, 2, 1}},
      {"int16 then uint8", [](CSerialize& a) { a.Write(int16_t{-2}), a.Write(uint8_t{7}); }, {0xFE, 0xFF, 7}},
      {"int64", [](CSerialize& a) { a.Write(int64_t{1} << 40); }, {0, 0, 0, 0, 0, 1, 0, 0}},
      {"bools", [](CSerialize& a) { a.Write(true), a.Write(false); }, {1, 0}},
      {"float 1.0", [](CSerialize& a) { a.Write(1.0f); }, {0, 0, 0x80, 0x3F}},
      {"double -2.0", [](CSerialize& a) { a.Write(-2.0); }, {0, 0, 0, 0, 0, 0, 0, 0xC0}},
      {"text", [](CSerialize& a) { a.Write(std::string("hi")); }, {2, 0, 0, 0, 'h', 'i'}},
      {"empty text", [](CSerialize& a) { a.Write(std::string()); }, {0, 0, 0, 0}},
      {"Rgba32 as a, r, g, b", [](CSerialize& a) { a.Write(Rgba32{1, 2, 3, 4}); }, {4, 1, 2, 3}},
      {"RectF as corners",
       [](CSerialize& a) { a.Write(RectF{1, 2, 3, 4}); },
       {0, 0, 0x80, 0x3F, 0, 0, 0, 0x40, 0, 0, 0x80, 0x40, 0, 0, 0xC0, 0x40}},
      {"Box3 as min then max corner",
       [](CSerialize& a) { a.Write(Box3{{1, 1, 1}, {1, 1, 1}}); },
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40, 0, 0, 0, 0x40, 0, 0, 0, 0x40}},
      {"absent int array", [](CSerialize& a) { a.Write(CSerialize::Array<int32_t>{}); }, {0, 0, 0, 0}},
      {"Rgba32 array",
       [](CSerialize& a) { a.Write(CSerialize::Array<Rgba32>(std::vector<Rgba32>{{1, 2, 3, 4}, {5, 6, 7, 8}})); },
       {2, 0, 0, 0, 4, 1, 2, 3, 8, 5, 6, 7}},
      {"fixed UTF-8 width 8", [](CSerialize& a) { a.WriteStringUTF8("ab", 8); }, {'a', 'b', 0, 0, 0, 0, 0, 0}},
      {"fixed UTF-8 cut", [](CSerialize& a) { a.WriteStringUTF8("abcdef", 3); }, {'a', 'b', 'c'}},
      {"fixed UTF-32 width 2", [](CSerialize& a) { a.WriteStringUTF32("\xC3\xA9", 2); }, {0xE9, 0, 0, 0, 0, 0, 0, 0}},
      {"fixed bytes, absent", [](CSerialize& a) { a.WriteArray(std::nullopt, 3); }, {0, 0, 0}},
      {"pushed raw text", [](CSerialize& a) { a.PushTextString("ok"), a.PushTextString(""); }, {'o', 'k'}},
  };
  for (const Case& c : cases) {
    // A new archive for each case, so the expected bytes start at offset 0.
    CSerialize ar(SerializeType::write);
    c.write(ar);
    EXPECT_EQ(Written(ar), c.expected) << c.name;
  }
}

TEST(BinaryArchive, AnyNonZeroByteReadsAsTrue) {
  const uint8_t data[] = {7, 0, 1};
  CSerialize ar(SerializeType::read, data, 3);
  // Each variable starts as the opposite of what is expected, so a read that does nothing fails
  // the check.
  bool a = false, b = true, c = false;
  ar.ReadWriteValue(a), ar.ReadWriteValue(b), ar.ReadWriteValue(c);
  EXPECT_TRUE(a);
  EXPECT_FALSE(b);
  EXPECT_TRUE(c);
}

TEST(BinaryArchive, ShortDataLeavesScalarsAndCursorAlone) {
  const uint8_t data[] = {1, 2, 3};
  CSerialize ar(SerializeType::read, data, 3);
  int32_t v = 42;
  ar.ReadWriteValue(v);
  EXPECT_EQ(v, 42);
  // The failed 4-byte read must not consume anything: the int16 below needs the first two bytes, 1
  // + 2 * 256 = 0x0201.
  EXPECT_EQ(ar.GetBufferSize(), 0);
  int16_t s = 0;
  ar.ReadWriteValue(s);
  EXPECT_EQ(s, 0x0201);
  // One byte is left and a colour needs four. It is read whole or not at all, unlike the vector in
  // the next test.
  Rgba32 colour{9, 9, 9, 9};
  ar.ReadWriteValue(colour);
  EXPECT_EQ(colour, (Rgba32{9, 9, 9, 9}));
}

TEST(BinaryArchive, ShortCompoundValuesKeepOrZeroTheirTail) {
  // 8 bytes: two floats.
  const float two[] = {5, 6};
  {
    CSerialize ar(SerializeType::read, two, 8);
    Vec3 v{1, 1, 1};
    ar.ReadWriteValue(v);
    EXPECT_EQ(v, (Vec3{5, 6, 1}));  // trailing component unchanged
  }
  {
    CSerialize ar(SerializeType::read, two, 8);
    RectF r{9, 9, 9, 9};
    ar.ReadWriteValue(r);  // corners 5, 6, 0, 0
    // The size is the far corner minus the near one: 0 - 5 and 0 - 6. Missing data can therefore
    // give a negative size.
    EXPECT_EQ(r, (RectF{5, 6, -5, -6}));
  }
  {
    CSerialize ar(SerializeType::read, two, 8);
    Box3 b{{7, 7, 7}, {7, 7, 7}};
    ar.ReadWriteValue(b);  // min (5, 6, 0), max 0
    // The min corner can end up above the max corner; neither is reordered.
    EXPECT_EQ(b.min(), (Vec3{5, 6, 0}));
    EXPECT_EQ(b.max(), (Vec3{0, 0, 0}));
  }
}

TEST(BinaryArchive, DamagedTextsReadEmptyAndSkipTheirCount) {
  struct Case {
    const char* name;
    Bytes data;
    // Where the next field would start: after the count if one could be read, even when the count
    // itself is unusable.
    int32_t cursorAfter;
  };
  // 0xE8, 0x03 is 1000, far more than the 10 bytes that follow. In both bad-count cases the cursor
  // stops at 4 and the payload is not skipped. With only 2 bytes the count cannot be read, so the
  // cursor stays at 0.
  const Case cases[] = {
      {"negative count", {0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b'}, 4},
      {"count past the data", {0xE8, 0x03, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 4},
      {"count alone missing", {1, 0}, 0},
      {"zero count", {0, 0, 0, 0, 'x'}, 4},
  };
  for (const Case& c : cases) {
    CSerialize ar(SerializeType::read, c.data.data(), static_cast<int32_t>(c.data.size()));
    // Unlike a scalar, a text that cannot be read loses its old value and becomes empty.
    std::string text = "old";
    ar.ReadWriteValue(text);
    EXPECT_EQ(text, "") << c.name;
    EXPECT_EQ(ar.GetBufferSize(), c.cursorAfter) << c.name;
  }
}

TEST(BinaryArchive, TypedArraysReadAbsentForZeroNegativeOrOversizedCounts) {
  struct Case {
    const char* name;
    Bytes data;
  };
  // The negative count is -2. "Too many" asks for 3 elements of 4 bytes, 12 bytes with only 8
  // left. "Huge" is 2147483647, where count times element size no longer fits in 32 bits, so the
  // limit has to hold without that overflow.
  const Case cases[] = {
      {"zero", {0, 0, 0, 0}},
      {"negative", {0xFE, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4}},
      {"too many", {3, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0}},
      {"huge", {0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0}},
      {"no count", {1}},
  };
  for (const Case& c : cases) {
    const auto n = static_cast<int32_t>(c.data.size());
    // All five arrays start out present, so the absence checked below must come from the read.
    CSerialize::Array<int32_t> ints = std::vector<int32_t>{1};
    CSerialize::Array<uint8_t> bytes = Bytes{1};
    CSerialize::Array<Rgba32> colours = std::vector<Rgba32>{{}};
    CSerialize::Array<std::string> texts = std::vector<std::string>{"x"};
    CSerialize::Array<Vec3> vectors = std::vector<Vec3>{{}};
    // Each read uses its own temporary archive and so starts again at the count.
    CSerialize(SerializeType::read, c.data.data(), n).ReadWriteValue(ints);
    CSerialize(SerializeType::read, c.data.data(), n).ReadWriteValue(colours);
    EXPECT_FALSE(ints) << c.name;
    EXPECT_FALSE(colours) << c.name;
    if (std::string(c.name) != "too many") {  // bytes fit there, texts and vectors too
      CSerialize(SerializeType::read, c.data.data(), n).ReadWriteValue(bytes);
      CSerialize(SerializeType::read, c.data.data(), n).ReadWriteValue(texts);
      CSerialize(SerializeType::read, c.data.data(), n).ReadWriteValue(vectors);
      EXPECT_FALSE(bytes) << c.name;
      EXPECT_FALSE(texts) << c.name;
      EXPECT_FALSE(vectors) << c.name;
    }
  }
}

TEST(BinaryArchive, EmptyArraysWriteCountZeroAndReadBackAbsent) {
  CSerialize out(SerializeType::write);
  // Present but without elements. The difference from an absent array is lost in the file, so the
  // same variable comes back absent.
  CSerialize::Array<float> empty = std::vector<float>{};
  out.ReadWriteValue(empty);
  Bytes bytes = Written(out);
  EXPECT_EQ(bytes, (Bytes{0, 0, 0, 0}));
  CSerialize in(SerializeType::read, bytes.data(), 4);
  in.ReadWriteValue(empty);
  EXPECT_FALSE(empty.has_value());
}

TEST(BinaryArchive, TextAndVectorArraysFitByCapacityAloneAndPadMissingElements) {
  // Count 3 in 12 bytes: the array is allocated, the elements' data is missing.
  const Bytes data = {3, 0, 0, 0, 1, 0, 0, 0, 'z', 0, 0, 0};
  CSerialize::Array<std::string> texts;
  CSerialize ar(SerializeType::read, data.data(), 12);
  ar.ReadWriteValue(texts);
  ASSERT_TRUE(texts);
  // The first element takes a length of 1 and 'z'. Three bytes remain, too few for another 4-byte
  // length, so the other two elements are empty.
  EXPECT_EQ(*texts, (std::vector<std::string>{"z", "", ""}));

  const Bytes one = {1, 0, 0, 0, 0, 0, 0x80, 0x3F, 0, 0, 0, 0x40};  // count 1, then x = 1, y = 2
  CSerialize::Array<Vec3> vectors;
  CSerialize(SerializeType::read, one.data(), 12).ReadWriteValue(vectors);
  ASSERT_TRUE(vectors);
  // A Vec3 needs 12 bytes and only 8 follow the count, yet the element is kept; its z stays at 0.
  EXPECT_EQ((*vectors)[0], (Vec3{1, 2, 0}));
}

TEST(BinaryArchive, FixedWidthTextsCutPadAndAlwaysConsumeTheirWidth) {
  CSerialize out(SerializeType::write);
  out.WriteStringUTF8("ab", 8);
  // The three bytes after 'a' are one code point and so one unit. Two units of 4 bytes hold 'a'
  // and that character, and 'z' is dropped.
  out.WriteStringUTF32("a\xE5\xAD\x97z", 2);  // cut after two units
  Bytes bytes = Written(out);
  // 8 bytes for the UTF-8 field plus 2 * 4 for the UTF-32 one.
  ASSERT_EQ(bytes.size(), 16u);
  CSerialize in(SerializeType::read, bytes.data(), 16);
  EXPECT_EQ(in.ReadStringUTF8(8), "ab");
  EXPECT_EQ(in.ReadStringUTF32(2), "a\xE5\xAD\x97");
  EXPECT_EQ(in.GetBufferSize(), 16);

  const Bytes five = {'a', 'b', 'c', 'd', 'e'};
  CSerialize past(SerializeType::read, five.data(), 5);
  // Eight bytes are asked for and five exist: the result is empty, not "abcde", and the cursor
  // still moves the full width, past the end of the data.
  EXPECT_EQ(past.ReadStringUTF8(8), "");
  EXPECT_EQ(past.GetBufferSize(), 8);
  int32_t v = 3;
  past.ReadWriteValue(v);  // nothing left: unchanged
  EXPECT_EQ(v, 3);

  CSerialize negative(SerializeType::read, five.data(), 5);
  // A negative width must not move the cursor backwards; both calls leave it at 0.
  EXPECT_EQ(negative.ReadStringUTF8(-1), "");
  EXPECT_EQ(negative.ReadStringUTF32(-1), "");
  EXPECT_EQ(negative.GetBufferSize(), 0);
  EXPECT_EQ(negative.ReadStringUTF8(0), "");
  EXPECT_EQ(negative.ReadStringUTF8(3), "abc");
  EXPECT_EQ(negative.ReadStringUTF32(1), "");  // 4 bytes do not fit in the 2 left
  // 3 bytes from the UTF-8 read plus 4 from the UTF-32 read, which consumes its width although it
  // returned nothing.
  EXPECT_EQ(negative.GetBufferSize(), 7);
}

TEST(BinaryArchive, AWriteAfterAFieldPastTheDataStillFits) {
  CSerialize ar(SerializeType::write);
  ar.ReadStringUTF8(10000);  // moves the cursor past the capacity
  // The buffer has to grow to hold cursor plus value, 10000 + 4 bytes, however far the cursor lies
  // beyond the present capacity.
  ar.Write(int32_t{5});
  EXPECT_EQ(ar.GetBufferSize(), 10004);
  EXPECT_GE(ar.GetBuffer().size(), 10004u);
  EXPECT_EQ(ar.GetBuffer()[10000], 5);
}

TEST(BinaryArchive, FixedByteFieldsCopyWhatIsThere) {
  const Bytes data = {1, 2, 3};
  CSerialize ar(SerializeType::read, data.data(), 3);
  CSerialize::Array<uint8_t> field;
  ar.ReadWriteArray(field, 5);
  EXPECT_EQ(field, (Bytes{1, 2, 3, 0, 0}));
  // Only the 3 bytes present are consumed. A fixed-width text would have moved the cursor by the
  // full width, here 5.
  EXPECT_EQ(ar.GetBufferSize(), 3);

  CSerialize again(SerializeType::read, data.data(), 3);
  CSerialize::Array<uint8_t> shortArray = Bytes{9};
  again.ReadWriteArray(shortArray, 2);  // a too-short array is enlarged
  EXPECT_EQ(shortArray, (Bytes{1, 2}));
}

TEST(BinaryArchive, ReadsWithADefaultGiveTheDefaultOnlyWhenNothingCanBeRead) {
  const Bytes empty;
  CSerialize ar(SerializeType::read, empty.data(), 0);
  EXPECT_EQ(ar.ReadInt32(7), 7);
  EXPECT_EQ(ar.ReadByte(3), 3);
  EXPECT_EQ(ar.ReadInt16(-4), -4);
  EXPECT_TRUE(ar.ReadBool(true));
  EXPECT_EQ(ar.ReadFloat(1.5f), 1.5f);
  // The fallback is used because not even a count can be read; a stored empty text, as below, is a
  // real value and wins over it.
  EXPECT_EQ(ar.ReadString("fallback"), "fallback");

  const Bytes stored = {0, 0, 0, 0, 9, 0, 0, 0};  // an empty text, then 9
  CSerialize two(SerializeType::read, stored.data(), 8);
  EXPECT_EQ(two.ReadString("fallback"), "");
  // The empty text took only its 4-byte count, so the integer is read from offset 4.
  EXPECT_EQ(two.ReadInt32(7), 9);
}

// --- collections -----------------------------------------------------------

struct Point : ISerializable {
  // Two int32 values make 8 bytes per record, which the byte counts in the tests below rely on.
  int32_t x = 0, y = 0;
  // The other constructor suppresses the implicit default one, and a record has to be created
  // before it can be read into.
  Point() = default;
  Point(int32_t px, int32_t py) : x(px), y(py) {}
  void Serialize(CSerialize& ar) override { ar.ReadWriteValue(x), ar.ReadWriteValue(y); }
  bool operator==(const Point& o) const { return x == o.x && y == o.y; }
};

// Runs the callback on a new write archive and returns the bytes it produced; the archive is gone
// afterwards.
template <class Fill>
Bytes WriteWith(Fill fill) {
  CSerialize ar(SerializeType::write);
  fill(ar);
  return Written(ar);
}

TEST(BinaryArchive, ListHelperKeepsOnlyItemsTheNodeMadePresent) {
  // Odd values are written but the reader's node drops them.
  auto node = [](CSerialize& ar, std::optional<int32_t>& item) {
    // When reading, the item arrives absent and the 0 is only a placeholder that the next call
    // overwrites.
    int32_t v = item.value_or(0);
    ar.ReadWriteValue(v);
    // The callback decides what is kept: an item it leaves absent does not enter the list.
    if (ar.IsLoading() && v % 2 == 0) item = v;
  };
  std::vector<int32_t> list = {1, 2, 3, 4};
  Bytes bytes = WriteWith([&](CSerialize& ar) { ar.SerializeArray(list, node); });
  // A 4-byte count plus four int32 values: 4 + 4 * 4. Filtering happens on reading only, so the
  // count stays 4.
  EXPECT_EQ(bytes.size(), 20u);
  // The old element must go, as reading replaces the list and does not append to it.
  std::vector<int32_t> back = {99};
  CSerialize(SerializeType::read, bytes.data(), 20).SerializeArray(back, node);
  EXPECT_EQ(back, (std::vector<int32_t>{2, 4}));
}

TEST(BinaryArchive, SlotArrayHelperGivesCountSlotsAndAnEmptyArrayForZero) {
  auto node = [](CSerialize& ar, std::optional<Point>& slot) { ar.ReadWriteValue(slot); };
  // The outer optional says whether there is an array at all, the inner one whether a slot is
  // filled.
  std::optional<std::vector<std::optional<Point>>> slots = std::vector<std::optional<Point>>{Point{1, 2}, Point{3, 4}};
  Bytes bytes = WriteWith([&](CSerialize& ar) { ar.SerializeArray(slots, node); });
  std::optional<std::vector<std::optional<Point>>> back;
  CSerialize(SerializeType::read, bytes.data(), static_cast<int32_t>(bytes.size())).SerializeArray(back, node);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->size(), 2u);
  EXPECT_EQ(*(*back)[1], (Point{3, 4}));

  std::optional<std::vector<std::optional<Point>>> absent;
  Bytes zero = WriteWith([&](CSerialize& ar) { ar.SerializeArray(absent, node); });
  EXPECT_EQ(zero, (Bytes{0, 0, 0, 0}));
  CSerialize(SerializeType::read, zero.data(), 4).SerializeArray(absent, node);
  // This helper turns count 0 into a present, empty array, whereas typed arrays and
  // SerializeObjectArray make it absent. Callers that test for presence depend on the difference.
  ASSERT_TRUE(absent);
  EXPECT_TRUE(absent->empty());
}

TEST(BinaryArchive, ObjectArrayWritesAbsentElementsAsDefaultsAndReadsZeroAsAbsent) {
  CSerialize::Array<std::optional<Point>> array = std::vector<std::optional<Point>>{Point{5, 6}, std::nullopt};
  Bytes bytes = WriteWith([&](CSerialize& ar) { ar.SerializeObjectArray(array); });
  // Count 2, then 5 and 6, then a default Point as two zeros: 4 + 2 * 8 = 20 bytes. The format has
  // no mark for an absent element, so it reads back as {0, 0}.
  EXPECT_EQ(bytes, (Bytes{2, 0, 0, 0, 5, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_FALSE((*array)[1]);  // the written array is not changed

  CSerialize::Array<Point> back;
  CSerialize(SerializeType::read, bytes.data(), static_cast<int32_t>(bytes.size())).SerializeObjectArray(back);
  EXPECT_EQ(back, (std::vector<Point>{{5, 6}, {0, 0}}));

  const Bytes zero = {0, 0, 0, 0};
  // The array still holds the two points from the previous read, so a zero count has to clear it.
  CSerialize(SerializeType::read, zero.data(), 4).SerializeObjectArray(back);
  EXPECT_FALSE(back);
}

TEST(BinaryArchive, StructArrayAndBaseArraysRoundTrip) {
  std::vector<Point> points = {{1, 2}, {3, 4}, {5, 6}};
  std::vector<std::string> names = {"x", "", "zz"};
  std::vector<int32_t> ids = {-1, 8};
  // The three lists follow one another with no separators, each with its own count. They must be
  // read in the order they were written, and one wrong length would shift all that comes after it.
  Bytes bytes = WriteWith([&](CSerialize& ar) {
    ar.SerializeStructArray(points);
    ar.SerializeBaseArray(names);
    ar.SerializeBaseArray(ids);
  });
  // Old contents in each list show that reading replaces them.
  std::vector<Point> p2 = {{9, 9}};
  std::vector<std::string> n2 = {"old"};
  std::vector<int32_t> i2 = {7};
  CSerialize in(SerializeType::read, bytes.data(), static_cast<int32_t>(bytes.size()));
  in.SerializeStructArray(p2);
  in.SerializeBaseArray(n2);
  in.SerializeBaseArray(i2);
  EXPECT_EQ(p2, points);
  EXPECT_EQ(n2, names);
  EXPECT_EQ(i2, ids);
}

TEST(BinaryArchive, DictionaryStoresOnlyCompleteEntriesAndLaterKeysReplace) {
  // Stored entries: (1, "a"), (2, <skipped: empty>), (1, "c").
  const Bytes data = {3, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 'a', 2, 0, 0, 0, 0, 0, 0, 0,
                      1, 0, 0, 0, 1, 0, 0, 0, 'c'};
  // When reading, both optionals arrive empty and an entry is stored only if the callback fills
  // both. An empty text leaves the value absent, which drops the entry for key 2.
  auto iter = [](CSerialize& ar, std::optional<int32_t>& key, std::optional<std::string>& value) {
    ar.ReadWriteValue(key, [](CSerialize& a, int32_t& k) { a.ReadWriteValue(k); });
    std::string v = value.value_or("");
    ar.ReadWriteValue(v);
    if (!v.empty()) value = v;
  };
  std::map<int32_t, std::string> map = {{5, "old"}};
  CSerialize(SerializeType::read, data.data(), static_cast<int32_t>(data.size())).SerializeDictionary(map, iter);
  // Key 5 was there before the read and is gone. Key 1 occurs twice and keeps the later text.
  EXPECT_EQ(map, (std::map<int32_t, std::string>{{1, "c"}}));

  Bytes written = WriteWith([&](CSerialize& ar) { ar.SerializeDictionary(map, iter); });
  // The count written is the size of the map, 1, and not the 3 entries of the original data.
  EXPECT_EQ(written, (Bytes{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 'c'}));
}

TEST(BinaryArchive, CollectionCountsOutsideTheCapReadAsEmpty) {
  // 1048577 is one more than 2 to the power 20. A count this large must be refused before anything
  // is allocated or looped over; the two negative ones take the same path.
  const int32_t counts[] = {2000000, 1048577, -1, std::numeric_limits<int32_t>::min()};
  for (int32_t count : counts) {
    Bytes data(4);
    std::memcpy(data.data(), &count, 4);
    CSerialize ar(SerializeType::read, data.data(), 4);
    std::vector<int32_t> ints = {1};
    std::vector<Point> points = {{1, 1}};
    std::vector<std::string> names = {"x"};
    std::map<int32_t, int32_t> map = {{1, 1}};
    CSerialize::Array<Point> objects = std::vector<Point>{{}};
    ar.SerializeBaseArray(ints);
    // Rewinds to the count, which the previous read consumed.
    ar.ResetStream(SerializeType::read, data.data(), 4);
    ar.SerializeStructArray(points);
    ar.ResetStream(SerializeType::read, data.data(), 4);
    ar.SerializeBaseArray(names);
    ar.ResetStream(SerializeType::read, data.data(), 4);
    // This callback fills key and value without reading, so an accepted count would leave an entry
    // in the map even though no data follows.
    ar.SerializeDictionary(map, [](CSerialize&, std::optional<int32_t>& k, std::optional<int32_t>& v) { k = v = 1; });
    ar.ResetStream(SerializeType::read, data.data(), 4);
    ar.SerializeObjectArray(objects);
    EXPECT_TRUE(ints.empty()) << count;
    EXPECT_TRUE(points.empty()) << count;
    EXPECT_TRUE(names.empty()) << count;
    EXPECT_TRUE(map.empty()) << count;
    // Refused counts leave an object array absent, while the lists and the map become empty.
    EXPECT_FALSE(objects) << count;
  }
}

TEST(BinaryArchive, MissingRecordsAreCreatedBeforeTheyAreDescribed) {
  const Bytes data = {3, 0, 0, 0, 4, 0, 0, 0};
  CSerialize ar(SerializeType::read, data.data(), 8);
  // The optional starts absent, so reading has to construct a Point before it can call Serialize
  // on it.
  std::optional<Point> p;
  ar.ReadWriteValue(p);
  ASSERT_TRUE(p);
  EXPECT_EQ(*p, (Point{3, 4}));
  std::optional<std::string> s;
  CSerialize::AutoNewValue(s);
  EXPECT_TRUE(s);
}

TEST(BinaryArchive, SharedArchivesAreResetOnEveryRequest) {
  CSerialize& w = CSerialize::WriteStream();
  w.SetVersion(3);
  w.Write(int32_t{11});
  // Copied out before the next request, which resets the same archive and its contents.
  Bytes bytes = Written(w);
  CSerialize& again = CSerialize::WriteStream();
  // Both references name one archive, so a caller must finish with it before anything else asks
  // for the write stream.
  EXPECT_EQ(&again, &w);
  EXPECT_EQ(again.GetBufferSize(), 0);
  // The version is reset with the contents; otherwise the 3 set above would carry over to the next
  // user.
  EXPECT_EQ(again.GetVersion(), 0);
  EXPECT_FALSE(again.IsLoading());

  // The byte vector must stay alive and unchanged while this archive is in use, as no copy is
  // taken.
  CSerialize& r = CSerialize::ReadStream(bytes.data(), 4);
  EXPECT_TRUE(r.IsLoading());
  EXPECT_EQ(r.GetBuffer().data(), bytes.data());  // read in place
  EXPECT_EQ(r.ReadInt32(0), 11);
}

}  // namespace
