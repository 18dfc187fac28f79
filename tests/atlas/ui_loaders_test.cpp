/*
 * Covers the small loaders around the atlases: glyph edges, the parent and child list in text
 * form, sprites made from textures, and prefabs for fonts and settings. The prefab tests run on a
 * fixture that answers asset requests from JSON held in memory, so no asset files are needed. Its
 * loader settings are static and are set up again for each test.
 */
#include <gtest/gtest.h>

#include "assets/assets.h"
#include "assets/ref_counter.h"
#include "atlas/altas_utils.h"
#include "atlas/atlas_asset_types.h"
#include "atlas/ui_font_unit.h"
#include "atlas/ui_prefab_loader.h"
#include "atlas/ui_root_loader.h"
#include "engine/node.h"
#include "engine/render/texture.h"
#include "serialization/serialize_text.h"
#include "support/test_player.h"

namespace {

TEST(UIFontUnit, DerivedEdges) {
  UIFontUnit u;
  u.m_nX = 10;
  u.m_nY = 4;
  u.m_nWidth = 5;
  u.m_nHeight = 3;
  EXPECT_EQ(u.right(), 15);
  // Half of the width 5 is cut to 2 by integer division, so the middle is 10 + 2 = 12.
  EXPECT_EQ(u.midX(), 12);
  EXPECT_EQ(u.bottom(), 7);
  EXPECT_EQ(static_cast<int32_t>(UIFontUnitType::UnitType_Enter), 5);
  EXPECT_EQ(static_cast<int32_t>(UIHyperlinkType::Underline_Flash), 2);
}

TEST(UIRootLoader, TextFormMatchesTheDocumentedExample) {
  UIRootLoader list;
  list.PushChiid("Root", "Bag");
  list.PushChiid("Root", "Shop,Main");
  SerializeText w(SerializeType::write);
  list.Serialize(w);
  // A comma inside a name is escaped with a backslash, and reading must remove it again, as the
  // check on "Shop,Main" shows.
  const std::string expected =
      "Version:0\r\nChildCount:2\r\nParentName:Root\r\nChildName:Bag\r\nParentName:Root\r\nChildName:Shop\\,Main\r\n";
  EXPECT_EQ(w.Text(), expected);
  std::vector<uint8_t> bytes(expected.begin(), expected.end());
  UIRootLoader back;
  back.ReadFrom(&bytes);
  ASSERT_EQ(back.m_AllChild.size(), 2u);
  EXPECT_EQ(back.m_AllChild[1].m_szChildName, "Shop,Main");
  // Null input leaves the list as it was; it neither clears the two entries nor adds any.
  back.ReadFrom(nullptr);
  EXPECT_EQ(back.m_AllChild.size(), 2u);
}

TEST(AltasUtils, SpriteCoversTheWholeTexture) {
  EXPECT_EQ(AltasUtils::CreateSpriteFromTexture(nullptr), nullptr);
  auto sprite = AltasUtils::CreateSpriteFromTexture(std::make_shared<engine::Texture2D>(30, 10));
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->rect, (engine::RectF{0, 0, 30, 10}));
  EXPECT_EQ(sprite->pivot, (engine::Vec2{0.5f, 0.5f}));
}

constexpr const char* kFontTemplate = R"({"root": {"name": "HUDFont", "components": [
  {"type": "UIFont", "fields": {"fontPath": "none.ttf", "fontSize": 20}}]}})";
constexpr const char* kSettingTemplate = R"({"root": {"name": "HUDSetting"}})";

class UIPrefabLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The font template names the component type "UIFont", so the type is registered before any
    // template is loaded.
    UIFont::RegisterTemplateType();
    vesk::Assets::runtimeMode = false;
    // Stands in for asset loading: the two known paths yield parsed templates and any other path
    // yields null. It captures the fixture, so TearDown has to remove it before the fixture goes
    // away.
    vesk::Assets::loadDelegate = [this](const std::string& path, const std::string&) -> std::shared_ptr<vesk::Asset> {
      ++loads[path];
      const char* text = path == "Font.prefab" ? kFontTemplate : path == "Setting.prefab" ? kSettingTemplate : nullptr;
      if (!text) return nullptr;
      return std::make_shared<atlas_assets::PrefabAsset>(path, engine::NodeTemplate::Parse(std::string(text), path));
    };
    vesk::Assets::Initialize();
    // Set before each test, which lets a test point these paths elsewhere without affecting the
    // next one.
    UIPrefabLoader::FontPrefabPath = "Font.prefab";
    UIPrefabLoader::SettingPrefabPath = "Setting.prefab";
  }
  void TearDown() override {
    player.player.reset();
    UIPrefabLoader::s_FontList.clear();
    vesk::Assets::loadDelegate = nullptr;
    vesk::Assets::runtimeMode = true;
  }
  testing_support::TestPlayer player;
  std::map<std::string, int> loads;
};

TEST_F(UIPrefabLoaderTest, FontIsCachedUntilItsObjectIsDestroyed) {
  UIFont* font = UIPrefabLoader::LoadFont();
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->fontSize, 20);
  EXPECT_NE(font->node()->GetComponent<vesk::RefCounter>(), nullptr);
  EXPECT_EQ(UIPrefabLoader::LoadFont(), font);
  EXPECT_EQ(engine::Node::Find("HUDFont"), font->node());
  font->node()->Destroy();
  // Runs a frame after Destroy so that the removal can take effect. The new font could land at the
  // old address, so the test finds its node by name and does not compare it with the old pointer.
  player->Step(1);
  UIFont* again = UIPrefabLoader::LoadFont();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(engine::Node::Find("HUDFont"), again->node());
}

TEST_F(UIPrefabLoaderTest, MissingTemplateGivesNoFontAndCachesNothing) {
  // The delegate returns null for this path. The failed load must leave no entry behind, or later
  // calls could be answered from the cache.
  UIPrefabLoader::FontPrefabPath = "Missing.prefab";
  EXPECT_EQ(UIPrefabLoader::LoadFont(), nullptr);
  EXPECT_TRUE(UIPrefabLoader::s_FontList.empty());
  // The settings template has no font, and each call builds a new instance.
  UIPrefabLoader::FontPrefabPath = "Setting.prefab";
  EXPECT_EQ(UIPrefabLoader::LoadFont(), nullptr);
  engine::Node* a = UIPrefabLoader::LoadSetting();
  engine::Node* b = UIPrefabLoader::LoadSetting();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(a->name(), "HUDSetting");
}

}  // namespace
