/*
 * Builds and tears down the world that the rich-text tests run in. The constructor sends asset
 * loads to the packed demo atlases on disk, has the atlas manager read its configuration through
 * them, and then hands over a two-entry emoticon table made in code. The helpers add labels, map
 * label points to the screen and look up sprite ids. The asset settings, the atlas manager and the
 * emoticon manager are process-wide, so the destructor puts them back for the next test.
 */
#include "richtext_fixture.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "assets/asset.h"
#include "assets/assets.h"
#include "atlas/atlas_asset_types.h"
#include "atlas/c_atlas_mng.h"
#include "atlas/ui_sprite_gif.h"
#include "support/demo_hud_atlases.h"

namespace richtexttest {
namespace {

namespace fs = std::filesystem;
using testing_support::kHudAtlasAssetFolder;

UIGifXMLFrame Frame(const std::string& sprite, float seconds) {
  UIGifXMLFrame f;
  f.SpriteName = sprite;
  f.fNextGapTime = seconds;
  return f;
}

}  // namespace

RichTextTest::RichTextTest(int width, int height) : UiTest(width, height) {
  atlas_assets::RegisterLoaders();
  vesk::Assets::runtimeMode = false;
  // Set before Initialize and LoadCfgNow so that loads made by either can be served. Only paths
  // that begin with the atlas folder are answered, with that prefix swapped for the packed
  // directory; anything else, or a file that isn't there, yields null.
  vesk::Assets::loadDelegate = [](const std::string& path, const std::string& type) -> std::shared_ptr<vesk::Asset> {
    if (path.rfind(kHudAtlasAssetFolder, 0) != 0) return nullptr;
    const fs::path file = testing_support::PackedDemoHudAtlases() / path.substr(std::string(kHudAtlasAssetFolder).size());
    if (!fs::exists(file)) return nullptr;
    std::ifstream in(file, std::ios::binary);
    return vesk::AssetLoaders::Make(path, type, {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
  };
  vesk::Assets::Initialize();
  CAtlasMng::instance()->LoadCfgNow();

  UISpriteGifConfig table;
  UIGifXMLList twinkle;
  twinkle.ID = kTwinkle;
  twinkle.Width = twinkle.Height = 20;
  twinkle.frame = {Frame("icon_star", 0.1f), Frame("icon_gem", 0.2f)};
  UIGifXMLList crown;
  crown.ID = kCrown;
  crown.frame = {Frame("icon_crown", 1)};
  table.gifList = {twinkle, crown};
  UISpriteGifManager::Instance().SetSpriteCfgConfig(&table);
}

RichTextTest::~RichTextTest() {
  // The emoticon table is withdrawn first and the load delegate last, so the player is torn down
  // while loads can still be answered.
  UISpriteGifManager::Instance().SetSpriteCfgConfig(nullptr);
  player.reset();
  vesk::Assets::loadDelegate = nullptr;
  vesk::Assets::runtimeMode = true;
}

richtext::RichText* RichTextTest::AddRich(const std::string& name, const std::string& markup, float x, float y,
                                          float w, float h, int size, engine::Node* parent) {
  auto* t = Rect(name, x, y, w, h, parent)->AddComponent<richtext::RichText>();
  t->font = uitest::TestFont();
  t->text = markup;
  t->fontSize = size;
  return t;
}

engine::Vec2 RichTextTest::ScreenOf(richtext::RichText* label, engine::Vec2 local) const {
  const engine::Vec3 world = label->rectTransform()->localToWorld().MultiplyPoint3x4({local.x, local.y, 0});
  return canvas->WorldToScreen(world);
}

int32_t RichTextTest::SpriteId(const std::string& name) const { return CAtlasMng::instance()->SpriteNameToID(name); }

}  // namespace richtexttest
