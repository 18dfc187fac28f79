// Title content and layout: where elements and lines land, text effects,
// nine-slice bars and the style sets.
#include <gtest/gtest.h>

#include <algorithm>

#include "atlas/c_atlas_mng.h"
#include "engine/node.h"
#include "hud/hud_setting.h"
#include "hud/hud_system.h"
#include "hud/hud_title_render.h"
#include "hud/hud_vertex.h"
#include "hud_fixture.h"

namespace {

using hudtest::HudTest;

class TitleLayoutTest : public HudTest {
 protected:
  // Keeps the new title's id in the fixture, so that a test can destroy it and start over with a
  // fresh one.
  HUDTitleInfo& NewTitle() {
    id = HUDSystem::CreateTitle(Character("c", {0, 0, 0}), 0);
    return *Title(id);
  }
  // The x range of an element's first quad, in unscaled offsets.
  static std::pair<float, float> Span(const HUDTitleInfo& t, int32_t element) {
    const HUDTilteLine& e = t.m_TitleLine[static_cast<size_t>(element)];
    // The range starts inverted and is widened by each quad from m_nStart up to, but not
    // including, m_nEnd. An element without quads would return it still inverted.
    float lo = 1e9f, hi = -1e9f;
    for (int32_t i = e.m_nStart; i < e.m_nEnd; ++i) {
      const HUDVertex* q = t.m_aSprite[i];
      lo = std::min(lo, q->Offset.x + q->vecLU.x);
      hi = std::max(hi, q->Offset.x + q->vecRU.x);
    }
    return {lo, hi};
  }
  int32_t id = 0;
};

TEST_F(TitleLayoutTest, SideElementsHangBesideTheCentredOne) {
  HUDTitleInfo& t = NewTitle();
  t.BeginTitle();
  const int32_t left = t.PushIcon("icon_star", Plain(HUDAlignType::align_left));      // 20 wide
  const int32_t right = t.PushIcon("flag_team", Plain(HUDAlignType::align_right));    // 16 wide
  const int32_t centre = t.PushIcon("icon_crown", Plain(HUDAlignType::align_center)); // 24 wide
  // The side elements are pushed before the centre one, so their places can be settled only once
  // its width is known. That makes EndTitle necessary before any offset is read.
  t.EndTitle();
  EXPECT_EQ(Span(t, centre), (std::pair<float, float>{-12, 12}));
  // The centre reaches from -12 to 12. With a gap of 2, the left icon ends at -14 and begins 20
  // further out, at -34; the right one begins at 14 and ends 16 later, at 30.
  EXPECT_EQ(Span(t, left), (std::pair<float, float>{-34, -14}));
  EXPECT_EQ(Span(t, right), (std::pair<float, float>{14, 30}));
}

TEST_F(TitleLayoutTest, LinesStackUpwardWithTheLargestLineGap) {
  HUDTitleInfo& t = NewTitle();
  HudTitleAttribute gap4 = Plain();
  gap4.LineGap = 4;
  HudTitleAttribute lock = Plain();
  lock.LockMaxHeight = 20;
  t.BeginTitle();
  t.PushIcon("icon_crown", gap4);  // 18 high
  t.EndTitle();
  t.BeginTitle();
  const int32_t second = t.PushIcon("icon_gem", lock);  // 18 high, the line raised to 20
  t.EndTitle();
  const HUDVertex* q = t.m_aSprite[t.m_TitleLine[static_cast<size_t>(second)].m_nStart];
  // The second line's middle lies at 18 + 4 + 10; the quad is centred on it by its height.
  EXPECT_FLOAT_EQ(q->Offset.y + q->height * 0.5f, 18 + 4 + 10);
  EXPECT_FLOAT_EQ(t.m_fLineOffsetY, 18 + 4 + 20);
  EXPECT_EQ(t.m_nLines, 2);
}

TEST_F(TitleLayoutTest, IconsCountTheirReduceHeightOneWayAloneAndTheOtherInText) {
  HUDTitleInfo& t = NewTitle();
  HudTitleAttribute s = Plain();
  s.SpriteReduceHeight = 4;
  t.BeginTitle();
  t.PushIcon("icon_star", s);  // 20 high
  // An icon pushed by itself adds the value to its height: 20 + 4.
  EXPECT_FLOAT_EQ(t.m_fCurLineHeight, 24);
  t.BeginTitle();
  const int32_t inText = t.PushText("[5#icon_star]", s);
  // Inside a text the icon counts as 20 - 4 against the font's own height.
  engine::Font* font = HUDTitleBase::GetHUDTitleDynamicFont();
  ASSERT_NE(font, nullptr);
  // 20 - 4 leaves 16, which raises the element only if the font's line is lower than that.
  EXPECT_EQ(t.m_TitleLine[static_cast<size_t>(inText)].m_nHeight, std::max(font->lineHeight(), 16));
}

TEST_F(TitleLayoutTest, EmptyTextRecordsANegativeGapAndNoQuads) {
  HUDTitleInfo& t = NewTitle();
  const int32_t before = t.m_aSprite.size;
  const int32_t e = t.PushText("", Plain());
  EXPECT_EQ(t.m_aSprite.size, before);
  // The width is a sum of units, each followed by a gap, with the last gap taken off again.
  // Without units only that subtraction remains, which gives -2.
  EXPECT_FLOAT_EQ(t.m_TitleLine[static_cast<size_t>(e)].m_fWidth, -2);
}

TEST_F(TitleLayoutTest, EffectsPushTheirCopiesUnderEachGlyph) {
  struct Case {
    HudTitleAttribute::Effect effect;
    int quadsPerGlyph;
  };
  // A shadow adds one copy to each glyph and an outline adds four, which makes 2 and 5 quads with
  // the glyph itself.
  for (const Case c : {Case{HudTitleAttribute::Effect::None, 1}, Case{HudTitleAttribute::Effect::Shadow, 2},
                       Case{HudTitleAttribute::Effect::Outline, 5}}) {
    HUDTitleInfo& t = NewTitle();
    HudTitleAttribute s = Plain();
    s.Style = c.effect;
    s.OffsetX = 2;
    s.OffsetY = 1;
    s.clrShadow = {1, 2, 3, 255};
    const int32_t e = t.PushText("Ab", s);
    const HUDTilteLine& line = t.m_TitleLine[static_cast<size_t>(e)];
    ASSERT_EQ(line.m_nEnd - line.m_nStart, 2 * c.quadsPerGlyph);
    for (int g = 0; g < 2; ++g) {
      // The quads are grouped by glyph, not by layer. With an outline, the A takes the first five
      // quads and the b starts at m_nStart + 5.
      const int32_t first = line.m_nStart + g * c.quadsPerGlyph;
      for (int k = 0; k + 1 < c.quadsPerGlyph; ++k) {
        EXPECT_EQ(t.m_aSprite[first + k]->clrLU, s.clrShadow);
        // A copy shares its glyph's place and is shifted by Move alone. With a zero Move it would
        // lie exactly under the glyph and never show.
        EXPECT_NE(t.m_aSprite[first + k]->Move, (engine::Vec2{0, 0}));
      }
      // The glyph comes last in its group, so it is drawn over its copies. It keeps the text
      // colour and has no shift.
      const HUDVertex* glyph = t.m_aSprite[first + c.quadsPerGlyph - 1];
      EXPECT_EQ(glyph->clrLU, (engine::Rgba32{255, 255, 255, 255}));
      EXPECT_EQ(glyph->Move, (engine::Vec2{0, 0}));
    }
    // Removes this case's title before the next one creates its own and overwrites id.
    HUDSystem::DestroyTitle(id);
  }
}

TEST_F(TitleLayoutTest, BarFillsClampAndShrinkTheirBordersOnShortFills) {
  HUDTitleInfo& t = NewTitle();
  const int32_t bar = t.PushBlood(104, 12, "bar_bg", 100, 8, "bar_red", Plain());
  // The element's first quad is the background, so the nine quads of the fill begin one later.
  const int32_t start = t.m_TitleLine[static_cast<size_t>(bar)].m_nStart + 1;
  // bar_red is 32 wide with borders of 3 left and right.
  struct Case {
    float fraction;
    int left, centre, right;
  };
  // A fraction of 0.5 fills 50 of 100 pixels: 3 + 44 + 3. At 0.05 the 5 pixels cannot hold both
  // borders of 3, so the left and centre drop to 0 and the right takes all 5. 1.4 is treated as 1,
  // and -0.2 as 0.
  const Case cases[] = {{1, 3, 94, 3}, {1.4f, 3, 94, 3}, {0.5f, 3, 44, 3}, {0.05f, 0, 0, 5}, {-0.2f, 0, 0, 0}, {0, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fraction);
    t.SetBloodProgress(bar, c.fraction);
    const int widths[3] = {c.left, c.centre, c.right};
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 3; ++col) {
        // The fill is stored row by row, three quads each. The three rows must have the same
        // column widths, or the slices would not line up.
        const HUDVertex* q = t.m_aSprite[start + 3 * row + col];
        EXPECT_FLOAT_EQ(q->vecRU.x - q->vecLU.x, static_cast<float>(widths[col]));
      }
  }
  // Rows: bottom border, middle, top border; together the bar's height.
  float h = 0;
  // Measured after the last case, whose fill is 0 wide, so the rows keep their heights whatever
  // the fraction is.
  for (int row = 0; row < 3; ++row) h += t.m_aSprite[start + 3 * row]->vecLD.y - t.m_aSprite[start + 3 * row]->vecLU.y;
  EXPECT_FLOAT_EQ(h, 8);
}

TEST_F(TitleLayoutTest, ProgressUpdatesOutsideTheBarsChangeNothing) {
  HUDTitleInfo& t = NewTitle();
  const int32_t text = t.PushText("x", Plain());
  const int32_t bar = t.PushBlood(104, 12, "bar_bg", 100, 8, "bar_red", Plain());
  // Half full, so that a progress of 1 applied to the bar by mistake would move its right corners
  // and be noticed.
  t.SetBloodProgress(bar, 0.5f);
  std::vector<engine::Vec2> before;
  for (int32_t i = 0; i < t.m_aSprite.size; ++i) before.push_back(t.m_aSprite[i]->vecRU);
  // Below the first element, an element that is not a bar, the first index past the end, and one
  // far beyond it.
  for (int32_t index : {-1, text, bar + 1, 99}) t.SetBloodProgress(index, 1);
  for (int32_t i = 0; i < t.m_aSprite.size; ++i) EXPECT_EQ(t.m_aSprite[i]->vecRU, before[static_cast<size_t>(i)]);
}

TEST_F(TitleLayoutTest, BuiltInHealthBarTakesTheSettingsSpritesAndSizes) {
  HUDTitleInfo& t = NewTitle();
  const HudSetting& s = HudSetting::Instance();
  const int32_t bar = t.PushBlood(HUDBloodType::Blood_Green, 0.25f);
  ASSERT_GE(bar, 0);
  EXPECT_EQ(t.GetBloodType(), HUDBloodType::Blood_Green);
  EXPECT_EQ(t.m_nBloodSpriteID, s.m_nBloodGreen);
  const HUDTilteLine& e = t.m_TitleLine[static_cast<size_t>(bar)];
  // One quad of background and nine of fill, the same arrangement as a bar pushed with explicit
  // sprites.
  EXPECT_EQ(e.m_nEnd - e.m_nStart, 10);
  EXPECT_EQ(t.m_aSprite[e.m_nStart]->SpriteID, s.m_nBloodBk);
  EXPECT_EQ(t.m_aSprite[e.m_nStart]->width, s.m_nBloodBkWidth);
  // Takes no index, unlike SetBloodProgress: the title remembers which element is its health bar.
  t.SetBloodPos(1);
  // Quad 3 is the right-hand piece of the fill's first row, after the background, the left piece
  // and the centre. Its right corner lies at the full bar width once the fill goes from 0.25 to 1.
  EXPECT_FLOAT_EQ(t.m_aSprite[e.m_nStart + 3]->vecRU.x, static_cast<float>(s.m_nBloodWidth));
}

TEST_F(TitleLayoutTest, StyleSetsClampTheirIndex) {
  const HudTitleLabelSet& names = HudSetting::Instance().TitleSet(HUDTilteType::PlayerName);
  ASSERT_EQ(names.m_pData.size(), 3u);
  struct Case {
    int32_t index;
    size_t entry;
  };
  // With three entries the valid indices are 0 to 2, so -3 falls back to the first entry and 99 to
  // the last.
  for (const Case c : {Case{-3, 0}, Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{99, 2}}) {
    const HudTitleAttribute got = names.GetTitle(c.index);
    EXPECT_EQ(got.clrLeftDown, names.m_pData[c.entry].clrLeftDown) << c.index;
  }
  // A type without any styles gives an empty set that can still be asked for.
  EXPECT_TRUE(HudSetting::Instance().TitleSet(HUDTilteType::Tilte_Number).empty());
}

TEST_F(TitleLayoutTest, TheMainPlayersTitleReportsItselfNearer) {
  // Both characters stand at the same point, so any difference in the reported distance comes from
  // the main title's offset alone.
  engine::Node* hero = Character("hero", {0, 0, 0});
  engine::Node* other = Character("other", {0, 0, 0});
  const int32_t mainId = HUDSystem::CreateMainTitle(hero, 0);
  const int32_t otherId = HUDSystem::CreateTitle(other, 0);
  // The distance and the scale are worked out during a frame, so they are read only after
  // stepping.
  Step(2);
  // The main title's value is the smaller one, by 1000. The other check makes sure that this
  // offset does not leak into the size at which the title is drawn.
  EXPECT_NEAR(Title(otherId)->m_fDistToCamera - Title(mainId)->m_fDistToCamera, 1000, 0.01f);
  EXPECT_NEAR(Title(mainId)->m_fScale, Title(otherId)->m_fScale, 1e-5f);  // the scale uses the real distance
}

}  // namespace
