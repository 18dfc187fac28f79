// Settings and fonts from their templates, and what the HUD does without them.
#include <gtest/gtest.h>

#include "atlas/c_atlas_mng.h"
#include "hud/hud_setting.h"
#include "hud/hud_system.h"
#include "hud/hud_title_render.h"
#include "hud_fixture.h"

namespace {

using hudtest::HudTest;
using hudtest::kFontPath;
using hudtest::kSettingsPath;

// Every test of this fixture calls HUDSystem::Init itself, after it has served or refused the
// templates it needs. The order matters, because Init is where the templates are read.
class SettingsTest : public HudTest {
 protected:
  SettingsTest() : HudTest({320, 180, engine::RuntimePlatform::Desktop, false}) {}
  // Wraps the components in a prefab with a single root node. The argument is pasted into the JSON
  // array as it stands, so several components would need their own commas.
  static std::string Template(const std::string& components) {
    return R"({"root": {"name": "S", "components": [)" + components + "]}}";
  }
  HUDTitleInfo& NewTitle() { return *Title(HUDSystem::CreateTitle(Character("c", {}), 0)); }
};

TEST_F(SettingsTest, TheDemoTemplateBecomesIdsAndStyleSets) {
  HUDSystem::Init(kSettingsPath, kFontPath);
  const HudSetting& s = HudSetting::Instance();
  CAtlasMng* mng = CAtlasMng::instance();
  EXPECT_EQ(s.m_nBloodRed, mng->SpriteNameToID("bar_red"));
  // An unknown sprite name maps to 0, so the equality above would also hold if both sides had
  // failed to find the name. This check rules that out.
  EXPECT_GT(s.m_nBloodRed, 0);
  EXPECT_EQ(s.m_nTeamFlagPic, mng->SpriteNameToID("flag_team"));
  EXPECT_EQ(s.m_nBloodWidth, 80);
  for (int type = 0; type < HudSetting::kTitleTypeCount; ++type)
    EXPECT_FALSE(s.TitleSet(static_cast<HUDTilteType>(type)).empty()) << type;
  EXPECT_EQ(s.TitleSet(HUDTilteType::PlayerPrestige).GetTitle(0).AlignType, HUDAlignType::align_left);
  EXPECT_FLOAT_EQ(s.m_fTitleScaleMin, 1.6f);
}

// Type 1 appears twice: its header name has to stay "first", while its OffsetX has to become 2
// from the second entry.
TEST_F(SettingsTest, NumberTypesTakeSpritesFromTheFirstEntryAndAnimationFromTheLast) {
  Serve("Assets/Prefabs/Numbers.prefab", Template(R"({"type": "HudAniSetting", "fields": {"NumberSettings": [
      {"NumberType": 1, "HeaderName": "first", "AnimAttibute": {"OffsetX": 1}},
      {"NumberType": 0, "HeaderName": "zero"},
      {"NumberType": 1, "HeaderName": "second", "AnimAttibute": {"OffsetX": 2}},
      {"NumberType": 7, "Desc": "out of range", "HeaderName": "bad"}]}})"));
  HUDSystem::Init("Assets/Prefabs/Numbers.prefab", kFontPath);
  const HudSetting& s = HudSetting::Instance();
  ASSERT_EQ(s.NumberSettingMap.count(1), 1u);
  EXPECT_EQ(s.NumberSettingMap.at(1).HeaderName, "first");
  // One slot for each type from 0 to 3, whether or not the template configures it; types 2 and 3
  // have no entry here. Type 7 gets neither a slot nor a map entry, just a log line.
  ASSERT_EQ(s.NumberAttibute.size(), 4u);
  EXPECT_FLOAT_EQ(s.NumberAttibute[1].OffsetX, 2);
  EXPECT_EQ(s.NumberSettingMap.count(7), 0u);
  EXPECT_TRUE(log.Contains("number type 7 lies outside 0..3"));
}

struct MissingCase {
  const char* name;
  const char* bytes;  // what is served as the settings template; null: nothing
  const char* logged;
};

class MissingSettingsTest : public SettingsTest, public ::testing::WithParamInterface<MissingCase> {};

// Typed elements look up their style in the settings and report -1 when there is none. The plain
// text brings its own style and gets index 0, which also shows that the three failed pushes used
// up no element.
TEST_P(MissingSettingsTest, WithoutSettingsTypedElementsAreNotPushedAndPlainOnesAre) {
  const MissingCase& c = GetParam();
  if (c.bytes) Serve(kSettingsPath, c.bytes);
  else Refuse(kSettingsPath);
  HUDSystem::Init(kSettingsPath, kFontPath);
  EXPECT_TRUE(log.Contains(c.logged)) << log.All();
  HUDTitleInfo& t = NewTitle();
  EXPECT_EQ(t.PushTitle("name", HUDTilteType::PlayerName, 0), -1);
  EXPECT_EQ(t.PushBlood(HUDBloodType::Blood_Red, 1), -1);
  EXPECT_EQ(t.PushIcon(HUDTilteType::HeadIcon, 1), -1);
  EXPECT_EQ(t.PushText("plain", Plain()), 0);
  // The font is still served in these cases, so the plain text has glyphs to show.
  EXPECT_GT(t.m_aSprite.size, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Templates, MissingSettingsTest,
    ::testing::Values(MissingCase{"missing", nullptr, "did not load"},
                      MissingCase{"no component", R"({"root": {"name": "S", "components": [{"type": "UIFont"}]}})",
                                  "has no HudAniSetting component"},
                      MissingCase{"not json", "HudAniSetting {", "did not load"}),
    [](const auto& info) {
      // Test names may hold only letters, digits and underscores, so "no component" becomes
      // "no_component".
      std::string n = info.param.name;
      for (char& ch : n)
        if (ch == ' ') ch = '_';
      return n;
    });

TEST_F(SettingsTest, WithoutAFontTextsShowTheirIconsOnly) {
  Refuse(kFontPath);
  HUDSystem::Init(kSettingsPath, kFontPath);
  HUDTitleInfo& t = NewTitle();
  const int32_t e = t.PushText("abc[5#icon_star]d", Plain());
  EXPECT_TRUE(log.Contains("gives no UIFont"));
  // Of the four letters and one icon just the icon leaves a quad. The letters add no width either:
  // 20 is the width of icon_star alone.
  EXPECT_EQ(t.m_TitleLine[static_cast<size_t>(e)].m_nEnd - t.m_TitleLine[static_cast<size_t>(e)].m_nStart, 1);
  EXPECT_FLOAT_EQ(t.m_TitleLine[static_cast<size_t>(e)].m_fWidth, 20);
  Step(3);  // drawing a title without its font is fine
}

// Here the UIFont component exists and only the file it points to is absent, unlike the test
// above, where the whole font template is refused. Text must then give no quads, and stepping must
// still work.
TEST_F(SettingsTest, AFontFileThatDoesNotLoadGivesNoGlyphs) {
  Serve(kFontPath, Template(R"({"type": "UIFont", "fields": {"fontPath": "/no/such/font.ttf"}})"));
  HUDSystem::Init(kSettingsPath, kFontPath);
  HUDTitleInfo& t = NewTitle();
  t.PushText("abc", Plain());
  EXPECT_EQ(t.m_aSprite.size, 0);
  Step(2);
}

}  // namespace
