// What titles look like, compared with tests/golden/hud_*.png.
#include <gtest/gtest.h>

#include "engine/node.h"
#include "engine/render/texture.h"
#include "hud/hud_setting.h"
#include "hud/hud_system.h"
#include "hud/hud_title_render.h"
#include "hud_fixture.h"

namespace {

using hudtest::HudTest;
using hudtest::StageOptions;

engine::ColorF Rgb(float r, float g, float b) { return {r, g, b, 1}; }

// Builds a vertical gradient: both upper corners take top and both lower ones take bottom. Passing
// the same colour twice gives flat text, and a test that wants four different corners overwrites
// the right-hand ones afterwards.
HudTitleAttribute Style(engine::ColorF top, engine::ColorF bottom, HUDAlignType align = HUDAlignType::align_center,
                        HudTitleAttribute::Effect effect = HudTitleAttribute::Effect::None) {
  HudTitleAttribute s;
  s.clrLeftUp = s.clrRightUp = top;
  s.clrLeftDown = s.clrRightDown = bottom;
  s.AlignType = align;
  s.Style = effect;
  // The shadow colour is in bytes from 0 to 255, while the corner colours above are floats from 0
  // to 1. The two scales must not be mixed when a style is edited.
  s.clrShadow = {0, 0, 0, 230};
  s.CharGap = 1;
  s.LineGap = 3;
  s.Height = 14;
  return s;
}

const engine::ColorF kWhite = Rgb(1, 1, 1);
const engine::ColorF kGold = Rgb(1, 0.8f, 0.3f);

class HudGoldenTest : public HudTest {
 protected:
  explicit HudGoldenTest(StageOptions o = {320, 180}) : HudTest(o) {}
  // Each call creates a fresh node and registers a title on it. The returned id is what later
  // pushes use to address that title.
  int32_t At(engine::Vec3 where, const char* name = "c") { return HUDSystem::CreateTitle(Character(name, where), 0); }
  void Expect(const std::string& golden) {
    // Frame runs one more frame itself, so the picture compared is the third frame after the
    // test's last push. The extra frames leave room for the HUD's update, which comes in the frame
    // after a registration.
    Step(2);
    auto frame = Frame();
    // Frame returns null when there is no current renderer. The assertion leaves this helper
    // before the dereference below; the calling test itself carries on.
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(rendertest::MatchesGolden(*frame, golden));
  }
  // The demo's character title: a bar, a name between a prestige title and a flag, a guild line.
  int32_t Character3(engine::Vec3 where, const char* name, float health) {
    const int32_t id = At(where, name);
    // The bar's own index comes back here and is needed together with the title id to set its
    // progress. The 84 by 12 background exceeds the 80 by 8 fill by 4 in both directions, which
    // leaves room for a border.
    const int32_t bar = HUDSystem::PushProgressBarIntoTitle(id, 84, 12, "bar_bg", 80, 8, "bar_red", Style(kWhite, kWhite), true);
    HUDSystem::SetBarProgress(id, bar, health);
    // The last argument is true for three of the five pushes: the bar, the name and the guild.
    // That matches the three rows of the title. The two side pieces pass false and are pushed just
    // before the name they stand beside.
    HUDSystem::PushTextIntoTitle(id, "守护者", Style(kGold, Rgb(0.9f, 0.6f, 0.1f), HUDAlignType::align_left), false);
    HUDSystem::PushIconIntoTitle(id, "flag_team", Style(kWhite, kWhite, HUDAlignType::align_right), false);
    HUDSystem::PushTextIntoTitle(id, name, Style(kWhite, Rgb(1, 0.85f, 0.45f), HUDAlignType::align_center,
                                                 HudTitleAttribute::Effect::Outline), true);
    HUDSystem::PushTextIntoTitle(id, "<荆棘之冠>", Style(Rgb(0.66f, 0.85f, 1), Rgb(0.4f, 0.65f, 0.9f)), true);
    return id;
  }
};

TEST_F(HudGoldenTest, TitleWithHealthBarNameSidesAndGuild) {
  Character3({0, -1, 0}, "Aldric", 0.7f);
  Expect("hud_title_bar_name");
}

TEST_F(HudGoldenTest, CentredBlockOfSeveralLines) {
  // The elements differ strongly in width, from a single character to a long sentence, so an error
  // in centring shows up as uneven margins between the rows.
  const int32_t id = At({0, -1.5f, 0});
  HUDSystem::PushIconIntoTitle(id, "icon_crown", Style(kWhite, kWhite), true);
  HUDSystem::PushTextIntoTitle(id, "Short", Style(kWhite, kWhite), true);
  HUDSystem::PushTextIntoTitle(id, "A much longer line", Style(kGold, kGold), true);
  HUDSystem::PushTextIntoTitle(id, "中", Style(kWhite, kWhite), true);
  Expect("hud_centred_lines");
}

TEST_F(HudGoldenTest, EachAlignmentAgainstACentredElement) {
  const int32_t id = At({0, -1.2f, 0});
  HUDSystem::PushTextIntoTitle(id, "left", Style(Rgb(1, 0.6f, 0.6f), Rgb(1, 0.6f, 0.6f), HUDAlignType::align_left), false);
  HUDSystem::PushIconIntoTitle(id, "icon_gem", Style(kWhite, kWhite), true);
  HUDSystem::PushTextIntoTitle(id, "centre", Style(kWhite, kWhite), true);
  HUDSystem::PushTextIntoTitle(id, "right", Style(Rgb(0.6f, 0.8f, 1), Rgb(0.6f, 0.8f, 1), HUDAlignType::align_right), false);
  HUDSystem::PushIconIntoTitle(id, "icon_shield", Style(kWhite, kWhite), true);
  Expect("hud_alignments");
}

TEST_F(HudGoldenTest, ShadowOutlineAndFourCornerGradient) {
  const int32_t id = At({0, -1.2f, 0});
  HudTitleAttribute shadow = Style(kWhite, kWhite, HUDAlignType::align_center, HudTitleAttribute::Effect::Shadow);
  // The offsets have different signs, so a flipped axis would move the shadow to a visibly
  // different place. The red shadow stands out from the white letters.
  shadow.OffsetX = 2;
  shadow.OffsetY = -2;
  shadow.clrShadow = {200, 30, 30, 255};
  HudTitleAttribute outline = Style(Rgb(1, 1, 0.6f), Rgb(1, 1, 0.6f), HUDAlignType::align_center, HudTitleAttribute::Effect::Outline);
  outline.clrShadow = {10, 10, 60, 255};
  HudTitleAttribute gradient = Style(Rgb(1, 0, 0), Rgb(0, 0, 1));
  // Style has made both upper corners red and both lower ones blue. Replacing the right-hand pair
  // gives red, green, blue and yellow, one colour per corner, so exchanged corners would change
  // the picture.
  gradient.clrRightUp = Rgb(0, 1, 0);
  gradient.clrRightDown = Rgb(1, 1, 0);
  HUDSystem::PushTextIntoTitle(id, "Shadow", shadow, true);
  HUDSystem::PushTextIntoTitle(id, "Outline", outline, true);
  HUDSystem::PushTextIntoTitle(id, "GRADIENT", gradient, true);
  Expect("hud_effects_gradient");
}

TEST_F(HudGoldenTest, RichTextColoursIconsAndABreakOnOneLine) {
  const int32_t id = At({0, -0.5f, 0});
  // Titles are one line per element: the break is dropped (bubbles wrap there).
  HUDSystem::PushTextIntoTitle(id, "[ff5050]Red[-] and [5#icon_star] star\\nafter", Style(kWhite, kWhite), true);
  // Covers the tag form with digits and a # sign, and ends with a colour tag that has no closing
  // [-] after it.
  HUDSystem::PushTextIntoTitle(id, "[2#080255080]green[0#] [4#0] [ffff00]unclosed", Style(kWhite, kWhite), true);
  Expect("hud_rich_text");
}

TEST_F(HudGoldenTest, TheNearerTitleCoversTheFartherOne) {
  // The camera stands at z -6.5, so this title is 10.5 units away along z and the next one 6.5.
  // The x and y offsets are small enough for the two to overlap on screen.
  Character3({1.3f, -0.4f, 4}, "Far", 0.3f);
  Character3({0, -1.1f, 0}, "Near", 0.9f);
  Expect("hud_overlap_near_over_far");
}

class HudIosGoldenTest : public HudGoldenTest {
 protected:
  // The platform has to go in through the constructor, because the base fixture creates the player
  // and sets up the HUD there. Screen size and drawing helpers are the same as in the desktop
  // tests.
  HudIosGoldenTest() : HudGoldenTest({320, 180, engine::RuntimePlatform::IOS}) {}
};

TEST_F(HudIosGoldenTest, IosFlipsTheVerticalOffsets) {
  Character3({0, 0.3f, 0}, "Aldric", 0.7f);
  Expect("hud_title_ios_reverse_y");
}

}  // namespace
