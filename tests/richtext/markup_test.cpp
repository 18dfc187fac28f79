// The rich labels' markup: what the layout is given, where each part came
// from, and that it reads the HUD's markup as the HUD's parser does.
#include "ui/richtext/rich_markup.h"

#include <gtest/gtest.h>

#include "hud/hud_text_parse.h"
#include "richtext_fixture.h"

namespace {

using richtext::MarkupObject;
using richtext::MarkupResult;

// Sprites 12 (30 x 20) and "star" (id 7, 24 x 24); emoticon 3 (18 x 18).
richtext::MarkupLookup FakeLookup() {
  // The sizes and ids in the expectations come from here, so these tests need no atlas. A false
  // return means that no such sprite or emoticon exists.
  richtext::MarkupLookup l;
  l.spriteById = [](int32_t id, engine::Vec2& size) {
    if (id == 12) size = {30, 20};
    else if (id == 7) size = {24, 24};
    else return false;
    return true;
  };
  l.spriteByName = [](const std::string& name, int32_t& id, engine::Vec2& size) {
    if (name != "star") return false;
    id = 7;
    size = {24, 24};
    return true;
  };
  l.emoticon = [](int32_t id, engine::Vec2& size) {
    // The size is written before the id is checked, so [6#77] leaves 18 x 18 behind and still
    // returns false. The return value alone says whether the emoticon exists.
    size = {18, 18};
    return id == 3;
  };
  return l;
}

constexpr engine::Rgba32 kLink{0x11, 0x22, 0x33, 0xff};
// U+FFFC, the object replacement character, in UTF-8. An object stands in the display text as
// these three bytes.
constexpr const char* kObj = "\xEF\xBF\xBC";

MarkupResult Parse(const std::string& s) {
  MarkupResult r;
  richtext::ParseMarkup(s, FakeLookup(), kLink, r);
  return r;
}

TEST(RichMarkup, ReadsEveryFormIntoDisplayTextObjectsAndLinks) {
  struct Case {
    const char* markup;
    std::string display;
    size_t objects;
  };
  // A std::string, because "x" + kObj would add two pointers and not compile.
  const std::string obj = kObj;
  // Numbered colours take three decimal digits a channel: 255000000 is 255, 0, 0 and becomes
  // ff0000ff, while 128000255000 is alpha 128 (hex 80), then 0, 255, 0, and becomes 00ff0080.
  const Case cases[] = {
      {"abc", "abc", 0},
      {"[ff0000]red[-]blue", "<color=#ff0000ff>red</color>blue", 0},
      {"[2#255000000]x[0#]y", "<color=#ff0000ff>x</color>y", 0},
      {"[1#128000255000]z", "<color=#00ff0080>z</color>", 0},  // alpha first; an open colour ends with the text
      {"[2#999000000]q", "<color=#ff0000ff>q</color>", 0},      // components above 255 are 255
      {"a\\nb", "a\nb", 0},
      {"a\\\\b", "a\\b", 0},
      {"<b>bold</b>", "<b>bold</b>", 0},  // the label's own tags pass through
      {"x[4#12]y", "x" + obj + "y", 1},
      {"[4#12;40;10]", obj, 1},
      {"[5#star]", obj, 1},
      {"[6#3]", obj, 1},
      {"[8#20-10]", obj, 1},
      {"[7#Shop;U:open]", "<color=#112233ff>Shop</color>", 0},
      {"\xEF\xBF\xBC", "\xEF\xBF\xBD", 0},  // a typed object character takes no box
  };
  for (const Case& c : cases) {
    const MarkupResult r = Parse(c.markup);
    EXPECT_EQ(r.display, c.display) << c.markup;
    EXPECT_EQ(r.objects.size(), c.objects) << c.markup;
    // There is one source entry for each display byte, including the bytes of inserted colour tags
    // and of object characters.
    EXPECT_EQ(r.sourceOfDisplay.size(), r.display.size()) << c.markup;
    EXPECT_TRUE(r.unresolved.empty()) << c.markup;
  }
}

TEST(RichMarkup, ObjectsTakeTheirNaturalOrRequestedSizeAndKeepTheirSource) {
  // Offsets count markup bytes, with the end one past the bracket. "a" is byte 0 and [4#12;40] has
  // nine bytes, so it spans 1 to 10; "b" is byte 10 and [5#star] spans 11 to 19.
  const MarkupResult r = Parse("a[4#12;40]b[5#star]c[6#3;0;9]d[8#5-6]");
  ASSERT_EQ(r.objects.size(), 4u);
  struct Want {
    MarkupObject::Kind kind;
    int32_t id;
    float w, h;
    size_t begin, end;
  };
  // A size left out or given as 0 falls back to the natural one, each side on its own: sprite 12
  // with width 40 stays 20 high, and emoticon 3 with 0;9 stays 18 wide. A name is resolved to its
  // id, so "star" is reported as 7.
  const Want want[] = {{MarkupObject::Kind::Sprite, 12, 40, 20, 1, 10},
                       {MarkupObject::Kind::Sprite, 7, 24, 24, 11, 19},
                       {MarkupObject::Kind::Emoticon, 3, 18, 9, 20, 29},
                       {MarkupObject::Kind::Blank, 0, 5, 6, 30, 37}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(r.objects[i].kind, want[i].kind) << i;
    EXPECT_EQ(r.objects[i].id, want[i].id) << i;
    EXPECT_EQ(r.objects[i].width, want[i].w) << i;
    EXPECT_EQ(r.objects[i].height, want[i].h) << i;
    EXPECT_EQ(r.objects[i].sourceBegin, want[i].begin) << i;
    EXPECT_EQ(r.objects[i].sourceEnd, want[i].end) << i;
  }
  // Display bytes lead back to the markup: "b" is markup byte 10.
  const size_t b = r.display.find('b');
  // In the display "b" is byte 4, after "a" and the three bytes of the first object.
  EXPECT_EQ(r.SourceOf(b, 38), 10u);
}

TEST(RichMarkup, LinksCarryTheirTextAndPayload) {
  // The second link holds brackets of its own, so its end is the bracket left over after the
  // nested colour tags, not the first one found.
  const MarkupResult r = Parse("go [7#商店;shop:1] or [7#[2#000255000]绿[0#]门] now");
  ASSERT_EQ(r.links.size(), 2u);
  EXPECT_EQ(r.links[0].text, "商店");
  EXPECT_EQ(r.links[0].payload, "shop:1");
  // The display range covers the text between the link's colour tags, not the tags themselves.
  EXPECT_EQ(r.display.substr(r.links[0].displayBegin, r.links[0].displayEnd - r.links[0].displayBegin), "商店");
  EXPECT_EQ(r.links[0].sourceBegin, 3u);
  EXPECT_EQ(r.links[1].text, "绿门") << "colour tags inside a link colour it and are not its text";
  EXPECT_EQ(r.links[1].payload, "");
  // [0#] closes only the green, so 门 falls back to the link colour, whose own closing tag comes
  // before " now".
  EXPECT_NE(r.display.find("<color=#00ff00ff>绿</color>门</color> now"), std::string::npos) << r.display;
}

// Whatever does not parse, or names what does not exist, is shown as typed.
TEST(RichMarkup, BadMarkupIsShownAsTyped) {
  struct Case {
    const char* markup;
    bool unresolved;  // reported for a warning
  };
  // Malformed tags are not reported: too few digits, a missing bracket, an empty link text. Tags
  // that are well formed but name an unknown sprite, emoticon or kind are.
  const Case cases[] = {
      {"[4#]", false},        {"[4#12", false},       {"[4#1x]", false},    {"[5#]", false},
      {"[7#abc", false},      {"[7#;x]", false},      {"[7#a;b", false},    {"[8#2x-3]", false},
      {"[8#2-3", false},      {"[2#12]", false},      {"[12345]", false},   {"[", false},
      {"[#", false},          {"\\", false},          {"[4#99]", true},     {"[5#nosuch]", true},
      {"[6#77]", true},       {"[3#x]", true},        {"[9#x]", true},
  };
  for (const Case& c : cases) {
    const MarkupResult r = Parse(c.markup);
    EXPECT_EQ(r.display, c.markup) << "shown as typed";
    EXPECT_TRUE(r.objects.empty()) << c.markup;
    EXPECT_TRUE(r.links.empty()) << c.markup;
    EXPECT_EQ(r.unresolved.empty(), !c.unresolved) << c.markup;
    if (c.unresolved) EXPECT_EQ(r.unresolved.front(), c.markup);
  }
}

// The HUD's parser and this one read valid markup into the same units.
class SharedSyntax : public richtexttest::RichTextTest {};

std::string HudUnits(const std::string& markup) {
  HUDTextParse& p = HUDTextParse::Instance();
  p.ParseText(markup);
  std::string kinds;
  // m_SpriteCount, not the size of m_Sprites, says how many units belong to this text.
  for (int32_t i = 0; i < p.m_SpriteCount; ++i) {
    const HUDCharInfo& u = p.m_Sprites[static_cast<size_t>(i)];
    switch (u.CharType) {
      case UIFontUnitType::UnitType_Char: kinds += static_cast<char>(u.ch); break;
      case UIFontUnitType::UnitType_Link: kinds += "L" + std::string(1, static_cast<char>(u.ch)); break;
      case UIFontUnitType::UnitType_Icon: kinds += "I" + std::to_string(u.SpriteID); break;
      case UIFontUnitType::UnitType_Gif: kinds += "G" + std::to_string(u.SpriteID); break;
      case UIFontUnitType::UnitType_Space: kinds += "S" + std::to_string(u.SpriteWidth); break;
      case UIFontUnitType::UnitType_Enter: kinds += "\n"; break;
    }
    if (u.bCustomColor) kinds += "#" + std::to_string(u.CustomColor.r);
  }
  return kinds;
}

// The same notation from the rich markup (ASCII texts only).
std::string RichUnits(const std::string& markup) {
  richtext::MarkupResult r;
  // The link colour has red 1, which no test markup uses, so the loop below can tell it from a
  // typed colour.
  richtext::ParseMarkup(markup, richtext::AtlasLookup(), {1, 1, 1, 255}, r);
  std::string kinds;
  std::vector<int> reds;  // the colour stack, by red component
  size_t object = 0;
  for (size_t i = 0; i < r.display.size();) {
    if (r.display.compare(i, 8, "<color=#") == 0) {
      reds.push_back(std::stoi(r.display.substr(i + 8, 2), nullptr, 16));
      // Eight bytes of "<color=#", eight hex digits and the closing bracket make 17.
      i += 17;
      continue;
    }
    if (r.display.compare(i, 8, "</color>") == 0) {
      reds.pop_back();
      i += 8;
      continue;
    }
    bool inLink = false;
    // The end is exclusive, so the character right after a link is not marked L.
    for (const richtext::MarkupLink& l : r.links) inLink |= i >= l.displayBegin && i < l.displayEnd;
    if (r.display.compare(i, 3, kObj) == 0) {
      // Objects are listed in display order, so the n-th object character belongs to the n-th
      // entry.
      const MarkupObject& o = r.objects[object++];
      kinds += (o.kind == MarkupObject::Kind::Sprite ? "I" : o.kind == MarkupObject::Kind::Emoticon ? "G" : "S") +
               std::to_string(o.kind == MarkupObject::Kind::Blank ? static_cast<int>(o.width) : o.id);
      i += 3;
      continue;
    }
    kinds += r.display[i] == '\n' ? "\n" : (inLink ? "L" : "") + std::string(1, r.display[i]);
    // Links are coloured by the label's link colour (red 1), the HUD's by its stack.
    if (!reds.empty() && !(inLink && reds.back() == 1)) kinds += "#" + std::to_string(reds.back());
    ++i;
  }
  return kinds;
}

TEST_F(SharedSyntax, ValidMarkupGivesTheHudsUnits) {
  // The id is looked up by name, so the [4#...] cases do not depend on how the test atlas numbers
  // its sprites.
  const std::string star = std::to_string(SpriteId("icon_star"));
  const std::string markups[] = {
      "abc",
      "[ff0000]red[-]blue",
      "[2#255000000]x[0#]y",
      "[1#128000255000]z",
      "a\\nb and a\nb",
      "[4#" + star + ";30;30] and [4#" + star + "]",
      "[5#icon_gem] gem",
      "[6#1] twinkles",
      "[7#Shop;U:open] now",
      "[8#20-10]|",
  };
  for (const std::string& m : markups) EXPECT_EQ(RichUnits(m), HudUnits(m)) << m;
}

}  // namespace
