// The rich-text parser: markup in, units and the visible text out.
#include "hud/hud_text_parse.h"

#include <gtest/gtest.h>

#include "atlas/c_atlas_mng.h"
#include "hud_fixture.h"

namespace {

using Type = UIFontUnitType;

// A unit as the tables write it: 'c' character, 'l' link character, 'i' icon,
// 'g' emoticon, 's' blank, 'n' line break; colour 0 means none.
struct Unit {
  char kind;
  char16_t ch = 0;
  uint32_t rgba = 0;  // 0xRRGGBBAA
  // Compared for each unit, so a plain character must leave all three at zero. An icon or emoticon
  // uses sprite for its id and w and h for its size, and a blank uses w and h alone.
  int32_t sprite = 0, w = 0, h = 0;
};

// One row of the table: the markup, the text that m_szText must hold after parsing, and the units
// in order.
struct Case {
  const char* input;
  const char* visible;
  std::vector<Unit> units;
};

char KindOf(Type t) {
  switch (t) {
    case Type::UnitType_Char: return 'c';
    case Type::UnitType_Link: return 'l';
    case Type::UnitType_Icon: return 'i';
    case Type::UnitType_Gif: return 'g';
    case Type::UnitType_Space: return 's';
    case Type::UnitType_Enter: return 'n';
  }
  // Reached only by a value outside the enum. No row uses '?', so such a unit shows up as a
  // mismatch.
  return '?';
}

// Each part is widened before it is shifted, so a red of 255 does not run into the sign bit of an
// int. Opaque red packs to 0xFF0000FF.
uint32_t Pack(engine::Rgba32 c) {
  return (uint32_t{c.r} << 24) | (uint32_t{c.g} << 16) | (uint32_t{c.b} << 8) | c.a;
}

// Makes one unit per byte, so it suits ASCII text only; a wide character would be split into
// several units.
std::vector<Unit> Chars(const char* text, uint32_t rgba = 0, char kind = 'c') {
  std::vector<Unit> out;
  for (const char* p = text; *p; ++p) out.push_back({kind, static_cast<char16_t>(*p), rgba});
  return out;
}

// Joins unit lists so that a row can be written piece by piece, such as red characters followed by
// plain ones. The left side is taken by value and extended.
std::vector<Unit> operator+(std::vector<Unit> a, const std::vector<Unit>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

constexpr uint32_t kRed = 0xFF0000FF;

// Some rows worth tracing: [1#128000255000] reads alpha first, then red, green and blue, which
// gives 0x00FF0080. In [2#999000000] the red of 999 is clamped to 255. A tag that fails to parse
// falls back to plain characters, as [4#] shows with [#].
const Case kCases[] = {
    {"abc", "abc", Chars("abc")},
    {"[ff0000]red[-]blue", "redblue", Chars("red", kRed) + Chars("blue")},
    {"[FF0000]x", "x", Chars("x", kRed)},
    {"[2#255000000]x[0#]y", "xy", Chars("x", kRed) + Chars("y")},
    {"[1#128000255000]z", "z", Chars("z", 0x00FF0080)},
    {"[2#999000000]q", "q", Chars("q", kRed)},
    {"[2#25500000]q", "[#25500000]q", Chars("[#25500000]q")},  // eight digits: a failed tag drops its selector
    {"a\nb", "a\nb", Chars("a") + std::vector<Unit>{{'n', u'\n'}} + Chars("b")},
    {"a\\nb", "a\\nb", Chars("a") + std::vector<Unit>{{'n', u'\n'}} + Chars("b")},
    {"a\\\\b", "a\\\\b", Chars("a\\b")},  // untagged: the visible text stays the input
    {"end\\", "end\\", Chars("end\\")},
    {"[4#12;30;30]", "", {{'i', 0, 0, 12, 30, 30}}},
    {"[4#12]", "", {{'i', 0, 0, 12, 0, 0}}},
    {"[4#]", "[#]", Chars("[#]")},
    {"[4#12;x]", "[#12;x]", Chars("[#12;x]")},
    {"[6#3;24;24]", "", {{'g', 0, 0, 3, 24, 24}}},
    {"[6#3;x]k", "k", std::vector<Unit>{{'g', 0, 0, 3, 0, 0}} + Chars("k")},  // a damaged list keeps what it read
    {"[3#x]", "[#x]", Chars("[#x]")},
    {"[9#x]", "9#x]", Chars("9#x]")},
    {"[7#Shop;U:open]", "Shop", Chars("Shop", 0, 'l')},
    {"[7#Go]!", "Go!", Chars("Go", 0, 'l') + Chars("!")},
    {"[7#[2#255000000]A[0#]B;d]", "AB", Chars("A", kRed, 'l') + Chars("B", 0, 'l')},
    {"[7#open", "[#open", Chars("[#open")},
    {"[8#20-10]", "", {{'s', 0, 0, 0, 20, 10}}},
    {"[8#-]", "", {{'s', 0, 0, 0, 0, 0}}},
    {"[8#2x-1]", "[#2x-1]", Chars("[#2x-1]")},
    {"[0#", "[#", Chars("[#")},
    {"[-]x", "x", Chars("x")},
    {"[zz0000]x", "[zz0000]x", Chars("[zz0000]x")},  // not hexadecimal: only the bracket is shown as itself
    {"[", "[", Chars("[")},
    {"[ff0000]no end", "no end", Chars("no end", kRed)},  // never closed: the colour runs to the end
};

class TextParseTest : public hudtest::HudTest {};

TEST_F(TextParseTest, MarkupTable) {
  // All rows go through the one shared parser, so they also check that nothing carries over. The
  // row [2#999000000]q leaves its colour open, and the next row expects characters without any.
  HUDTextParse& parse = HUDTextParse::Instance();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.input);
    parse.ParseText(c.input);
    EXPECT_EQ(parse.m_szText, c.visible);
    // Must stop the test on a mismatch, since the loop below indexes by the expected count. The
    // array itself is longer than m_SpriteCount and may hold units of earlier texts past it.
    ASSERT_EQ(parse.m_SpriteCount, static_cast<int32_t>(c.units.size()));
    for (size_t i = 0; i < c.units.size(); ++i) {
      const HUDCharInfo& got = parse.m_Sprites[i];
      const Unit& want = c.units[i];
      SCOPED_TRACE(i);
      EXPECT_EQ(KindOf(got.CharType), want.kind);
      EXPECT_EQ(got.bChar, want.kind == 'c' || want.kind == 'l');
      // Units without a character, such as icons and blanks, have 0 in the table, and their ch is
      // not compared.
      if (want.ch) EXPECT_EQ(got.ch, want.ch);
      EXPECT_EQ(got.bCustomColor, want.rgba != 0);
      if (want.rgba) EXPECT_EQ(Pack(got.CustomColor), want.rgba);
      EXPECT_EQ(got.SpriteID, want.sprite);
      EXPECT_EQ(got.SpriteWidth, want.w);
      EXPECT_EQ(got.SpriteHeight, want.h);
    }
  }
}

TEST_F(TextParseTest, SpriteNamesBecomeIdsAndUnknownNamesZero) {
  CAtlasMng* mng = CAtlasMng::instance();
  ASSERT_NE(mng, nullptr);
  const int32_t star = mng->SpriteNameToID("icon_star");
  ASSERT_GT(star, 0);
  HUDTextParse& parse = HUDTextParse::Instance();
  parse.ParseText("[5#icon_star]");
  ASSERT_EQ(parse.m_SpriteCount, 1);
  EXPECT_EQ(parse.m_Sprites[0].CharType, Type::UnitType_Icon);
  EXPECT_EQ(parse.m_Sprites[0].SpriteID, star);
  // The tag names no size, so the parser leaves it at 0 instead of filling in the sprite's own.
  EXPECT_EQ(parse.m_Sprites[0].SpriteWidth, 0);
  EXPECT_EQ(parse.m_szText, "");
  parse.ParseText("[5#no_such_sprite]x");
  // The unknown icon still takes a unit, with id 0, and the x follows it as the second.
  ASSERT_EQ(parse.m_SpriteCount, 2);
  EXPECT_EQ(parse.m_Sprites[0].SpriteID, 0);
}

TEST_F(TextParseTest, ArraysDoubleWhenFullAndKeepWideCharacters) {
  // A parser of its own, because the shared one may already have grown from earlier texts. It
  // starts at 100, and 250 characters double it twice, to 200 and then 400.
  HUDTextParse parse;
  EXPECT_EQ(parse.m_Sprites.size(), 100u);
  parse.ParseText(std::string(250, 'w'));
  EXPECT_EQ(parse.m_SpriteCount, 250);
  EXPECT_EQ(parse.m_Sprites.size(), 400u);
  EXPECT_EQ(parse.m_ValidChars.size(), 400u);
  parse.ParseText("荣耀[ff0000]之冠");
  // Units are counted by character, not by byte: these four take three bytes each in UTF-8. The
  // colour tag between them adds no unit.
  ASSERT_EQ(parse.m_SpriteCount, 4);
  EXPECT_EQ(parse.m_Sprites[0].ch, u'荣');
  EXPECT_EQ(parse.m_szText, "荣耀之冠");
}

TEST_F(TextParseTest, TextsPastTheBoundAreCutWithAWarning) {
  HUDTextParse& parse = HUDTextParse::Instance();
  // The bound is in bytes. With a one-byte character the number of units equals the number of
  // bytes kept, so the cut can be checked exactly.
  parse.ParseText(std::string(static_cast<size_t>(HUDTextParse::s_nMaxTextBytes) + 500, 'x'));
  EXPECT_EQ(parse.m_SpriteCount, HUDTextParse::s_nMaxTextBytes);
  EXPECT_TRUE(log.Contains("cut to the first"));
}

}  // namespace
