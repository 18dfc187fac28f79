// SerializeText: the line format written, and the scanning rules a reader
// accepts (keys skipped, escapes, blanks, comments, lenient numbers).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

#include "serialization/serialize_text.h"

namespace {

using engine::Box3;
using engine::Quat;
using engine::RectF;
using engine::Vec3;

// The length is passed along with the pointer, so the text needs no terminating null.
SerializeText Reader(std::string_view text) {
  return SerializeText(SerializeType::read, text.data(), static_cast<int32_t>(text.size()));
}

// Takes the value by copy because ReadWriteValue works in both directions and needs something it
// can modify, while callers pass temporaries. T picks the overload, so the exact integer types in
// the calls matter.
template <class T>
std::string Line(const char* key, T value) {
  SerializeText ar(SerializeType::write);
  ar.ReadWriteValue(key, value);
  return std::string(ar.Text());
}

TEST(TextArchive, WritesOneKeyValueLinePerValue) {
  struct Case {
    std::string got, expected;
  };
  // A box is written as its two corners, not as centre and extents: centre 1,1,1 with extents
  // 1,2,3 gives 0,-1,-2 and 2,3,4. Separators, backslashes, double slashes and blanks at either
  // end of a string are escaped, since a reader would otherwise split, cut or trim there. An
  // absent array leaves just its key.
  const Case cases[] = {
      {Line("CanScale", true), "CanScale:True\r\n"},
      {Line("off", false), "off:False\r\n"},
      {Line("PixelSize", int32_t{1}), "PixelSize:1\r\n"},
      {Line("small", int16_t{-3}), "small:-3\r\n"},
      {Line("byte", uint8_t{200}), "byte:200\r\n"},
      {Line("f", 0.5f), "f:0.5\r\n"},
      {Line("big", 1e10f), "big:1E+10\r\n"},
      {Line("d", 0.25), "d:0.25\r\n"},
      {Line("name", std::string("a,b;c")), "name:a\\,b\\;c\r\n"},
      {Line("empty", std::string()), "empty:\r\n"},
      {Line("kept", std::string(" a\\b//c ")), "kept:\\ a\\\\b\\//c\\ \r\n"},
      {Line("pos", Vec3{1, 2.5f, -3}), "pos:1,2.5,-3\r\n"},
      {Line("rot", Quat{0, 0, 0, 1}), "rot:0,0,0,1;\r\n"},
      {Line("outer", RectF{0, 0, 32, 16}), "outer:0,0,32,16\r\n"},
      {Line("box", Box3{{1, 1, 1}, {1, 2, 3}}), "box:0,-1,-2;2,3,4\r\n"},
      {Line("ids", std::optional<std::vector<int32_t>>(std::vector<int32_t>{4, 5, 6})), "ids:4,5,6\r\n"},
      {Line("none", std::optional<std::vector<int32_t>>()), "none:\r\n"},
      {Line("names", std::optional<std::vector<std::string>>(std::vector<std::string>{"x,y", "z"})),
       "names:x\\,y,z\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
}

TEST(TextArchive, EveryKindRoundTrips) {
  SerializeText out(SerializeType::write);
  bool b = true;
  uint8_t u8 = 255;
  int16_t i16 = -32768;
  int32_t i32 = std::numeric_limits<int32_t>::min();
  float f = 0.1f, tiny = 1.17549435e-38f;
  double d = 1.0 / 3.0;
  // Combines what could upset the scanner: outer blanks, both separators, a tab, a backslash, a
  // comment mark, a line break and multi-byte characters.
  std::string text = " semi;colon,\ttab \\ back//slash\r\nline, 世界 ";
  Vec3 v{0.3f, -7, 1e-7f};
  Quat q{0.1f, 0.2f, 0.3f, 0.4f};
  RectF r{-1.5f, 2, 10, 20};
  Box3 box{{1, 2, 3}, {4, 5, 6}};
  std::optional<std::vector<int32_t>> ints = std::vector<int32_t>{-1, 0, 7};
  std::optional<std::vector<std::string>> texts = std::vector<std::string>{"a;b", "c"};
  // One function serves both directions, so values are read in exactly the order they were
  // written. The format depends on this, as keys are not used to find values.
  auto describe = [&](SerializeText& ar) {
    ar.ReadWriteValue("b", b), ar.ReadWriteValue("u8", u8), ar.ReadWriteValue("i16", i16);
    ar.ReadWriteValue("i32", i32), ar.ReadWriteValue("f", f), ar.ReadWriteValue("tiny", tiny);
    ar.ReadWriteValue("d", d), ar.ReadWriteValue("text", text), ar.ReadWriteValue("v", v);
    ar.ReadWriteValue("q", q), ar.ReadWriteValue("r", r), ar.ReadWriteValue("box", box);
    ar.ReadWriteValue("ints", ints), ar.ReadWriteValue("texts", texts);
  };
  describe(out);
  const std::string written(out.Text());
  const bool b0 = b;
  const uint8_t u80 = u8;
  const int16_t i160 = i16;
  const int32_t i320 = i32;
  const float f0 = f, tiny0 = tiny;
  const double d0 = d;
  const std::string text0 = text;
  const Vec3 v0 = v;
  const Quat q0 = q;
  const RectF r0 = r;
  const Box3 box0 = box;
  const auto ints0 = ints;
  const auto texts0 = texts;
  // Wipes every variable, so a value that the reader failed to set cannot pass as a round trip.
  b = false, u8 = 0, i16 = 0, i32 = 0, f = tiny = 0, d = 0, text.clear(), v = {}, q = {}, r = {}, box = {};
  ints.reset(), texts.reset();
  SerializeText in = Reader(written);
  describe(in);
  EXPECT_EQ(b, b0);
  EXPECT_EQ(u8, u80);
  EXPECT_EQ(i16, i160);
  EXPECT_EQ(i32, i320);
  EXPECT_EQ(f, f0);
  EXPECT_EQ(tiny, tiny0);
  EXPECT_EQ(d, d0);
  EXPECT_EQ(text, text0);
  EXPECT_EQ(v, v0);
  EXPECT_EQ(q, q0);
  EXPECT_EQ(r, r0);
  EXPECT_EQ(box, box0);
  EXPECT_EQ(ints, ints0);
  EXPECT_EQ(texts, texts0);
}

TEST(TextArchive, ReadsTokensByTheScanningRules) {
  struct Case {
    const char* text;
    std::string expected;
  };
  // A plain tab is dropped even inside a token, and empty fields before a value are skipped. A
  // comment swallows its own line end, so the token goes on in the next line and "ab//note\nc"
  // reads as "abc". Without a colon the search for the key uses up all the text, and the value is
  // empty.
  const Case cases[] = {
      {"k:a\\,b\\;c\r\n", "a,b;c"},
      {"k:   12  \r\n", "12"},
      {"k:a\tb\r\n", "ab"},
      {"  key with spaces  :v\n", "v"},
      {"k:,,x\r\n", "x"},
      {"k:\\ lead\r\n", " lead"},
      {"k:end\\ \r\n", "end "},
      {"k:no line end", "no line end"},
      {"k://note\r\nafter\r\n", "after"},
      {"k:ab//note\nc\n", "abc"},
      {"k://note\rlone\r", "lone"},
      {"k:", ""},
      {"no colon at all", ""},
  };
  for (const Case& c : cases) {
    SerializeText ar = Reader(c.text);
    // A start value that no case expects, so an empty result proves that the string was really
    // assigned.
    std::string got = "unchanged";
    ar.ReadWriteValue("ignored", got);
    EXPECT_EQ(got, c.expected) << c.text;
  }
}

TEST(TextArchive, NumbersAndBoolsAreLenient) {
  struct IntCase {
    const char* text;
    int32_t expected;
  };
  // The whole token must be a number that fits, or the result is 0: "1.5" does not become 1, and
  // 99999999999 is not clamped.
  const IntCase ints[] = {{"n:42\r\n", 42},   {"n:-7\r\n", -7},       {"n:+3\r\n", 3},
                          {"n:x1\r\n", 0},     {"n:\r\n", 0},          {"n:99999999999\r\n", 0},
                          {"n:1.5\r\n", 0},    {"n: 8 \r\n", 8}};
  for (const IntCase& c : ints) {
    SerializeText ar = Reader(c.text);
    int32_t v = -1;
    ar.ReadWriteValue("n", v);
    EXPECT_EQ(v, c.expected) << c.text;
  }
  struct BoolCase {
    const char* text;
    bool expected;
  };
  // Words match in any letter case and a nonzero number counts as true. Text that is neither, such
  // as "yes" or nothing at all, gives false.
  const BoolCase bools[] = {{"b: TRUE \r\n", true}, {"b:true\r\n", true},   {"b:FaLsE\r\n", false},
                            {"b:2\r\n", true},      {"b:0\r\n", false},     {"b:yes\r\n", false},
                            {"b:\r\n", false}};
  for (const BoolCase& c : bools) {
    SerializeText ar = Reader(c.text);
    bool v = !c.expected;
    ar.ReadWriteValue("b", v);
    EXPECT_EQ(v, c.expected) << c.text;
  }
  SerializeText narrow = Reader("a:300\r\nb:70000\r\nf:1E+10\r\nf:junk\r\n");
  uint8_t u8 = 0;
  int16_t i16 = 0;
  float big = 0, junk = 1;
  narrow.ReadWriteValue("a", u8), narrow.ReadWriteValue("b", i16);
  narrow.ReadWriteValue("f", big), narrow.ReadWriteValue("f", junk);
  // Narrow types take the low bits of the parsed integer instead of failing: 300 becomes 44 and
  // 70000 becomes 4464.
  EXPECT_EQ(u8, static_cast<uint8_t>(300));
  EXPECT_EQ(i16, static_cast<int16_t>(70000));
  EXPECT_EQ(big, 1e10f);
  EXPECT_EQ(junk, 0.0f);
}

TEST(TextArchive, ValuesAreReadInOrderWhateverTheKeysSay) {
  SerializeText ar = Reader("a:1\r\nb:2\r\n");
  int32_t first = 0, second = 0;
  // The first read takes the first value, although the key asked for belongs to the second line.
  // Reordering fields in a description therefore changes what they load, without any error.
  ar.ReadWriteValue("b", first);
  ar.ReadWriteValue("a", second);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
}

TEST(TextArchive, CompoundValuesAndTheLineAfterAQuat) {
  SerializeText ar = Reader("outer:0,0,32,16\r\nrot:1,2,3,4;\r\nnext:9\r\nbox:0,0,0;2,4,6\r\n");
  RectF r{5, 5, 5, 5};
  Quat q;
  int32_t next = 0;
  Box3 box;
  // next is read straight after rot to show that the closing semicolon and line end of the
  // quaternion are consumed and do not shift later values.
  ar.ReadWriteValue("outer", r), ar.ReadWriteValue("rot", q), ar.ReadWriteValue("next", next);
  ar.ReadWriteValue("box", box);
  EXPECT_EQ(r, (RectF{0, 0, 32, 16}));
  EXPECT_EQ(q, (Quat{1, 2, 3, 4}));
  EXPECT_EQ(next, 9);
  // The corners 0,0,0 and 2,4,6 are turned back into half their sum and half their difference,
  // which happen to be equal here.
  EXPECT_EQ(box.center, (Vec3{1, 2, 3}));
  EXPECT_EQ(box.extents, (Vec3{1, 2, 3}));
}

TEST(TextArchive, ArraysTakeTheValuesOfTheirLineOnly) {
  struct Case {
    const char* text;
    std::vector<int32_t> expected;
  };
  // A line yields one element more than it has separators. In "1,,2" that makes three: the empty
  // field is skipped, so 2 moves into second place and the last element, finding nothing left,
  // becomes 0. A blank line yields no elements.
  const Case cases[] = {
      {"key:4,5,6\r\nnext:1\r\n", {4, 5, 6}},
      {"key:\r\nnext:1\r\n", {}},
      {"key:  \r\nnext:1\r\n", {}},
      {"key:1,,2\r\nnext:1\r\n", {1, 2, 0}},  // an empty field vanishes; the line ends first
      {"key:7;8\r\nnext:1\r\n", {7, 8}},
      {"key:3,\r\nnext:1\r\n", {3, 0}},
  };
  for (const Case& c : cases) {
    SerializeText ar = Reader(c.text);
    std::optional<std::vector<int32_t>> got;
    int32_t next = 0;
    ar.ReadWriteValue("key", got);
    ar.ReadWriteValue("next", next);
    // A blank line gives an empty array, not an absent one, so an absent array that was written
    // out comes back as empty.
    ASSERT_TRUE(got) << c.text;
    EXPECT_EQ(*got, c.expected) << c.text;
    // The array must stop at its own line end, or it would take this value too.
    EXPECT_EQ(next, 1) << c.text;
  }
}

TEST(TextArchive, TextListRoundTripsWithCountLine) {
  SerializeText out(SerializeType::write);
  std::vector<std::string> names = {"Bag", "Shop,Main"};
  out.SerializeArray("Panels", names, "Name");
  EXPECT_EQ(out.Text(), "Panels:2\r\nName:Bag\r\nName:Shop\\,Main\r\n");
  SerializeText in = Reader(out.Text());
  // Old contents must be replaced, not added to.
  std::vector<std::string> back = {"old"};
  in.SerializeArray("Panels", back, "Name");
  EXPECT_EQ(back, names);
}

struct Panel {
  std::string parent, child;
};

TEST(TextArchive, NodeListsSlotsAndDictionariesFollowTheBinaryContracts) {
  // Creates the element if the slot is empty, because its fields cannot be reached through an
  // empty optional. The same function then writes or reads them.
  auto node = [](SerializeText& ar, std::optional<Panel>& p) {
    if (!p) p.emplace();
    ar.ReadWriteValue("ParentName", p->parent);
    ar.ReadWriteValue("ChildName", p->child);
  };
  // Handles key and value of one entry together, and creates whichever is missing before using it.
  auto iter = [](SerializeText& ar, std::optional<std::string>& k, std::optional<int32_t>& v) {
    if (!k) k.emplace();
    if (!v) v.emplace();
    ar.ReadWriteValue("Key", *k);
    ar.ReadWriteValue("Value", *v);
  };
  std::vector<Panel> panels = {{"Root", "Bag"}, {"Root", "Shop"}};
  std::optional<std::vector<std::optional<Panel>>> slots = std::vector<std::optional<Panel>>{Panel{"A", "B"}};
  std::map<std::string, int32_t> map = {{"hp", 10}, {"mp", 3}};
  SerializeText out(SerializeType::write);
  out.SerializeArray("ChildCount", panels, node);
  out.SerializeArray("Slots", slots, node);
  out.SerializeDictionary("Stats", map, iter);

  SerializeText in = Reader(out.Text());
  std::vector<Panel> p2;
  std::optional<std::vector<std::optional<Panel>>> s2;
  std::map<std::string, int32_t> m2;
  // The three collections have to be read in the order they were written, as each one starts where
  // the previous one ended.
  in.SerializeArray("ChildCount", p2, node);
  in.SerializeArray("Slots", s2, node);
  in.SerializeDictionary("Stats", m2, iter);
  ASSERT_EQ(p2.size(), 2u);
  EXPECT_EQ(p2[1].child, "Shop");
  ASSERT_TRUE(s2);
  ASSERT_EQ(s2->size(), 1u);
  EXPECT_EQ((*s2)[0]->parent, "A");
  EXPECT_EQ(m2, map);
}

TEST(TextArchive, CollectionCountsOutsideTheCapReadAsEmpty) {
  // One count is too large and the other negative. Both empty the list rather than keep "old" or
  // try to read that many elements.
  for (const char* text : {"n:2000000\r\nName:x\r\n", "n:-1\r\nName:x\r\n"}) {
    SerializeText ar = Reader(text);
    std::vector<std::string> names = {"old"};
    ar.SerializeArray("n", names, "Name");
    EXPECT_TRUE(names.empty()) << text;
  }
}

TEST(TextArchive, FloatsPrintShortAndReadBackExactly) {
  // Includes a fraction with no exact binary form, 2 to the power of 24 and the largest finite
  // float.
  const float values[] = {0.1f, 1.0f / 3.0f, 16777216.0f, -2.5e-12f, 3.4028235e38f, 1e10f};
  for (float v : values) {
    std::string text = CSerialzieTextStream::FormatFloat(v);
    EXPECT_EQ(CSerialzieTextStream::float_parse(text), v) << text;
    // Exponents are written with a capital E, as in 1E+10.
    EXPECT_EQ(text.find('e'), std::string::npos) << text;
  }
  EXPECT_EQ(CSerialzieTextStream::FormatFloat(0.1f), "0.1");
  EXPECT_EQ(CSerialzieTextStream::FormatDouble(0.1), "0.1");
  // NaN is unequal to itself, so it cannot go through the equality check used for the other
  // values.
  EXPECT_TRUE(std::isnan(CSerialzieTextStream::float_parse(CSerialzieTextStream::FormatFloat(NAN))));
  // The fallback is used for empty text, while text that is not a number gives 0.
  EXPECT_EQ(CSerialzieTextStream::StringToInt("", 5), 5);
  EXPECT_EQ(CSerialzieTextStream::StringToInt("zz", 5), 0);
}

}  // namespace
