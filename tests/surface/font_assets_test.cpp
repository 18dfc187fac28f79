// Fonts as bundle assets: entries load as fonts by type or by extension, and
// a script reaches the font through the asset.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "assets/asset.h"
#include "lua/state.h"
#include "shell/platform_assets.h"
#include "shell/script_surface.h"
#include "support/log_capture.h"
#include "support/test_player.h"

namespace {

// Gives an empty string when the font is not installed, which the test's ASSERT turns into a clear
// failure.
std::string FontBytes() {
  std::ifstream in("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(FontAssets, BundleEntriesLoadAsFontsThatScriptsReach) {
  testing_support::TestPlayer player;
  testing_support::LogCapture quiet;
  RegisterPlatformAssetLoaders();
  const std::string bytes = FontBytes();
  ASSERT_FALSE(bytes.empty());
  // The type decides when it is given: "UI/title.ttc" as a TextAsset is no font. With an empty
  // type the extension decides, in either case of letters.
  struct Case {
    const char* name;
    const char* type;
    bool font;
  } cases[] = {{"UI/Title", "Font", true},         {"UI/title.ttc", "", true}, {"UI/TITLE.TTF", "", true},
               {"UI/title.ttc", "TextAsset", false}, {"UI/readme", "Font", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " as '" + c.type + "'");
    // The readme row asks for a Font but passes bytes that are none, so the loader must yield no
    // FontAsset.
    const bool isText = std::string(c.name) == "UI/readme";
    auto asset = vesk::AssetLoaders::Make(c.name, c.type, isText ? "not a font" : bytes);
    auto font = std::dynamic_pointer_cast<FontAsset>(asset);
    EXPECT_EQ(font != nullptr, c.font);
    if (font) EXPECT_TRUE(font->font && font->font->valid());
  }

  lua::State s;
  RegisterScriptSurface(s);
  auto asset = std::dynamic_pointer_cast<FontAsset>(vesk::AssetLoaders::Make("UI/Title", "Font", bytes));
  ASSERT_NE(asset, nullptr);
  // The script gets the shared pointer through a global, and the entry's name "UI/Title" comes
  // back as the font's name, on the asset and again on the label.
  lua::Stack<std::shared_ptr<FontAsset>>::Push(s.L(), asset);
  lua_setglobal(s.L(), "asset");
  lua::Result r = s.DoString(R"(
    local font = asset.font
    assert(font.valid and font.name == "UI/Title", "the asset's font")
    assert(font:HasCharacter("字"), "with its glyphs")
    local label = GameObject.New("Label"):AddComponent("Text")
    label.font = font
    assert(label.font.name == "UI/Title", "a label takes it")
  )", "=fonts");
  EXPECT_TRUE(r.ok) << r.error;
}

}  // namespace
