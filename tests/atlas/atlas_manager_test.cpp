/*
 * Drives CAtlasMng through a test player, from the catalogue request to the unloading of unused
 * pages. The asset system runs on its editor path, where loadDelegate answers requests from memory
 * and counts them by path. instance() creates the host nodes, the next frame reads the catalogue,
 * a query starts a page load, and its callback runs a frame later. Releasing the last use queues
 * the atlas, and a timed pass unloads it. The asset settings are static, so TearDown puts them
 * back.
 */
#include "atlas/c_atlas_mng.h"

#include <gtest/gtest.h>

#include <map>

#include "assets/assets.h"
#include "atlas/atlas_asset_types.h"
#include "atlas/catalogue_builder.h"
#include "engine/node.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"
#include "support/log_capture.h"
#include "support/test_player.h"

namespace {

using atlas_test::CatalogueBuilder;
using testing_support::LogCapture;

constexpr const char* kMainAlpha = "Unlit/Transparent Colored MainAlpha";

// Builds the path the manager requests, which keys both the served pages and the request counts;
// an alpha page adds _alpha to the atlas name.
std::string Page(const std::string& name) { return "Assets/ArtAssets/HudAssets/Texture/Atlas/" + name + ".png"; }

// A player whose asset system serves a catalogue and atlas pages from memory
// (the asset system's editor path), counting the requests per path.
class AtlasManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Ten atlases and two sprites. "broken" is absent from `pages`, so its request gives null, and
    // "corrupt" gets bytes that do not decode.
    catalogue.Atlas("hud", 1);
    catalogue.Atlas("pair", 2, kMainAlpha);
    catalogue.Atlas("broken", 3);
    catalogue.Atlas("corrupt", 4);
    for (int i = 0; i < 6; ++i) catalogue.Atlas("w" + std::to_string(i), 5 + i);
    catalogue.Sprite("hp", "hud");
    catalogue.Sprite("emo", "pair");
    pages = {"hud", "pair", "pair_alpha", "w0", "w1", "w2", "w3", "w4", "w5"};
    vesk::Assets::runtimeMode = false;
    // The delegate captures the fixture and reads its members at each call, so a test can change
    // serveCatalogue before the first frame.
    vesk::Assets::loadDelegate = [this](const std::string& path, const std::string& type) -> std::shared_ptr<vesk::Asset> {
      ++requests[path];
      if (path == CAtlasMng::AssetAllCfgPath) {
        if (!serveCatalogue) return nullptr;
        return std::make_shared<vesk::TextAsset>(path, catalogue.Bytes());
      }
      if (path == Page("corrupt")) return vesk::AssetLoaders::Make(path, type, "this is not a PNG");
      for (const std::string& p : pages)
        if (path == Page(p)) {
          // 8 by 4 needs 32 pixels. The width of 8 tells a loaded page from the placeholder, which
          // is 1 wide.
          auto texture = engine::Texture2D::FromPixels(8, 4, std::vector<engine::Rgba32>(32, {255, 0, 0, 255}));
          return std::make_shared<atlas_assets::TextureAsset>(path, texture);
        }
      return nullptr;
    };
    vesk::Assets::Initialize();
  }
  void TearDown() override {
    // The player goes while the delegate still stands; the delegate is then cleared because it
    // points to this fixture, which is about to be destroyed.
    player.player.reset();
    vesk::Assets::loadDelegate = nullptr;
    vesk::Assets::runtimeMode = true;
  }

  // The manager with its catalogue read.
  CAtlasMng& Ready() {
    CAtlasMng* mng = CAtlasMng::instance();
    EXPECT_NE(mng, nullptr);
    // The catalogue is requested and read in the first frame after instance(), so lookups made
    // before this step find nothing.
    player->Step(1);
    return *mng;
  }
  // Runs frames for about `seconds` of the player's clock.
  void Run(float seconds) { player->Step(static_cast<int>(seconds * 60.0f + 0.5f)); }

  testing_support::TestPlayer player;
  CatalogueBuilder catalogue;
  std::vector<std::string> pages;
  // Indexing a path that was not requested inserts 0, so a test can compare it directly.
  std::map<std::string, int> requests;
  bool serveCatalogue = true;
};

TEST_F(AtlasManagerTest, HostsLoadTheCatalogueOneFrameLater) {
  CAtlasMng* mng = CAtlasMng::instance();
  ASSERT_NE(mng, nullptr);
  EXPECT_EQ(CAtlasMng::instance(), mng);
  engine::Node* host = player->world().FindNode("_AltasMng_Start");
  engine::Node* loader = player->world().FindNode("_AltasMng_Loader");
  ASSERT_NE(host, nullptr);
  ASSERT_NE(loader, nullptr);
  EXPECT_TRUE(host->hidden());
  EXPECT_TRUE(host->survivesSceneLoad());
  EXPECT_EQ(mng->GetAllAtlasNumb(), 0);
  EXPECT_EQ(requests[CAtlasMng::AssetAllCfgPath], 0);
  player->Step(1);
  EXPECT_EQ(requests[CAtlasMng::AssetAllCfgPath], 1);
  EXPECT_EQ(mng->GetAllAtlasNumb(), 10);
  EXPECT_EQ(mng->GetAllSpriteNumb(), 2);
  EXPECT_EQ(mng->n_nObjNumb, 22);
  // Initialised: further calls read nothing again, and the loader is kept.
  CAtlasMng::instance();
  Run(3);
  EXPECT_EQ(requests[CAtlasMng::AssetAllCfgPath], 1);
  EXPECT_NE(player->world().FindNode("_AltasMng_Loader"), nullptr);
}

TEST_F(AtlasManagerTest, CatalogueThatFailsIsLoggedTwiceAndNotRetried) {
  serveCatalogue = false;
  LogCapture log;
  CAtlasMng& mng = Ready();
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "Load Error"), 1);
  EXPECT_EQ(log.Count(engine::LogLevel::Error,
                      "UI cfg load failed, url = Assets/ArtAssets/HudAssets/Texture/Atlas/assets_all.bytes"),
            1);
  EXPECT_EQ(mng.GetAllAtlasNumb(), 0);
  // The loading flag stays set after the failure, and neither InitAltasCfg nor instance() below
  // sends a second request.
  EXPECT_TRUE(mng.m_bLoadingCfg);
  mng.InitAltasCfg();
  CAtlasMng::instance();
  player->Step(2);
  EXPECT_EQ(requests[CAtlasMng::AssetAllCfgPath], 1);
}

TEST_F(AtlasManagerTest, DamagedCatalogueIsReportedAndWhatReadsIsUsed) {
  std::string bytes = catalogue.Bytes();
  // Three bytes short, the catalogue still yields its two sprites and ten atlases, so the warning
  // is what reveals the damage.
  bytes.resize(bytes.size() - 3);
  LogCapture log;
  CAtlasMng mng;
  mng.InitCfg(&bytes);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "is damaged or truncated"), 1);
  EXPECT_EQ(mng.GetAllSpriteNumb(), 2);
  EXPECT_EQ(mng.GetAllAtlasNumb(), 10);

  LogCapture clean;
  CAtlasMng sound;
  std::string full = catalogue.Bytes();
  sound.InitCfg(&full);
  EXPECT_EQ(clean.Count(engine::LogLevel::Warning, "damaged"), 0);
}

TEST_F(AtlasManagerTest, QueriesBeforeThePageArrivesShareOneLoad) {
  CAtlasMng& mng = Ready();
  UITexAtlas* atlas = mng.GetAltas("hud");
  std::vector<int> calls;
  mng.QueryAtlasByID(atlas->m_nAtlasID, [&] { calls.push_back(1); });
  mng.QueryAtlasByID(atlas->m_nAtlasID, [&] { calls.push_back(2); });
  EXPECT_EQ(requests[Page("hud")], 1);
  // Each query counts a user at once, while the page itself arrives with the next frame; until
  // then the material shows the placeholder.
  EXPECT_EQ(atlas->m_nRef, 2);
  EXPECT_TRUE(atlas->m_bLoading);
  ASSERT_NE(atlas->m_material, nullptr);
  EXPECT_EQ(atlas->m_material->name, "hud");
  EXPECT_EQ(atlas->mainTexture()->width(), 1);  // the placeholder
  EXPECT_TRUE(calls.empty());
  player->Step(1);
  EXPECT_EQ(calls, (std::vector<int>{1, 2}));
  EXPECT_FALSE(atlas->m_bLoading);
  EXPECT_EQ(atlas->mainTexture()->width(), 8);
  EXPECT_EQ(atlas->m_nVersion, 1);
  EXPECT_TRUE(mng.IsLoadAtlasBySpriteID(mng.SpriteNameToID("hp")));
  // Already loaded: no callback, no request, one more user.
  mng.QueryAtlasBySpriteID(mng.SpriteNameToID("hp"), [&] { calls.push_back(3); });
  player->Step(2);
  EXPECT_EQ(calls.size(), 2u);
  EXPECT_EQ(requests[Page("hud")], 1);
  EXPECT_EQ(mng.GetAtlasRefBySpriteID(mng.SpriteNameToID("hp")), 3);
}

TEST_F(AtlasManagerTest, AlphaPageIsLoadedForTheMainAlphaShader) {
  CAtlasMng& mng = Ready();
  UITexAtlas* atlas = mng.GetAltasBySpriteName("emo");  // starts the load, counts no user
  ASSERT_NE(atlas, nullptr);
  EXPECT_EQ(atlas->m_nRef, 0);
  // Until the alpha page arrives, the _MainAlpha slot holds the same placeholder as the main
  // texture.
  EXPECT_EQ(atlas->m_material->GetTexture("_MainAlpha"), atlas->mainTexture());
  player->Step(1);
  EXPECT_EQ(requests[Page("pair_alpha")], 1);
  ASSERT_NE(atlas->m_MainAlpha, nullptr);
  EXPECT_EQ(atlas->m_material->GetTexture("_MainAlpha"), atlas->m_MainAlpha);
  EXPECT_EQ(atlas->MainAlphaTexture(), atlas->m_MainAlpha);
  EXPECT_NE(atlas->mainTexture(), atlas->m_MainAlpha);
}

TEST_F(AtlasManagerTest, PageThatFailsKeepsThePlaceholderAndRunsTheCallbacks) {
  CAtlasMng& mng = Ready();
  for (const char* name : {"broken", "corrupt"}) {
    LogCapture log;
    UITexAtlas* atlas = mng.GetAltas(name);
    int called = 0;
    mng.QueryByAtlas(atlas, [&] { ++called; });
    // Saved before the frame so that the check can tell that the failed load left this very
    // texture in place.
    auto placeholder = atlas->mainTexture();
    player->Step(1);
    // The callback runs on failure too, so it means that the load has ended, not that it
    // succeeded.
    EXPECT_EQ(called, 1) << name;
    EXPECT_FALSE(atlas->m_bLoading);
    EXPECT_EQ(atlas->mainTexture(), placeholder);
    EXPECT_EQ(atlas->m_mainAsset, nullptr);
    EXPECT_EQ(atlas->m_nVersion, 0);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "asset == null"), 1) << name;
  }
  // The PNG decoder names what it could not decode.
  LogCapture decode;
  EXPECT_EQ(vesk::AssetLoaders::Make("x.png", atlas_assets::kTextureType, "garbage"), nullptr);
  EXPECT_TRUE(decode.Contains("x.png"));
}

TEST_F(AtlasManagerTest, ReleasedAtlasIsUnloadedOnlyAfterFifteenSeconds) {
  CAtlasMng& mng = Ready();
  // Quality is static, so the test sets what it needs instead of inheriting what an earlier test
  // left.
  CAtlasMng::SetQuality(1);
  UITexAtlas* atlas = mng.GetAltas("hud");
  mng.QueryByAtlas(atlas);
  player->Step(1);
  ASSERT_EQ(atlas->mainTexture()->width(), 8);
  mng.RelaaseByAtlas(atlas);
  // The arrival of the page made the version 1; the release that brings the count to 0 makes it 2.
  EXPECT_EQ(atlas->m_nVersion, 2);
  ASSERT_EQ(mng.m_NeedReleaseAtlas.size(), 1);

  // Taking a use again before the pass keeps the textures; the pass drops the entry.
  mng.QueryByAtlas(atlas);
  Run(20);
  EXPECT_EQ(mng.m_NeedReleaseAtlas.size(), 0);
  EXPECT_EQ(atlas->mainTexture()->width(), 8);

  mng.RelaaseByAtlas(atlas);
  const int version = atlas->m_nVersion;
  // 14 s is short of the 15 s limit, so nothing may change yet. The further 7 s make 21, enough
  // for the limit plus the up to 5 s until the next pass.
  Run(14);
  EXPECT_NE(atlas->mainTexture(), nullptr);
  EXPECT_EQ(atlas->m_nVersion, version);
  Run(7);  // past 15 s, and a pass has run since
  EXPECT_EQ(atlas->mainTexture(), nullptr);
  EXPECT_EQ(atlas->m_mainAsset, nullptr);
  // Only the textures go; the material stays and shows the page when it is loaded again.
  EXPECT_NE(atlas->m_material, nullptr);
  EXPECT_EQ(atlas->m_nVersion, version + 1);
  EXPECT_EQ(mng.m_NeedReleaseAtlas.size(), 0);

  // The next use loads the page again.
  mng.QueryByAtlas(atlas);
  player->Step(1);
  EXPECT_EQ(atlas->mainTexture()->width(), 8);
}

TEST_F(AtlasManagerTest, WeakDeviceWithSixQueuedAtlasesUnloadsAtOnce) {
  CAtlasMng& mng = Ready();
  CAtlasMng::SetQuality(0);
  std::vector<UITexAtlas*> atlases;
  for (int i = 0; i < 6; ++i) {
    atlases.push_back(mng.GetAltas("w" + std::to_string(i)));
    mng.QueryByAtlas(atlases.back());
  }
  player->Step(1);
  Run(6);  // the first pass has run; from here on one is due only every 5 s
  for (UITexAtlas* a : atlases) mng.RelaaseByAtlas(a);
  // With six atlases queued on a weak device the next pass is due at once, so a single frame is
  // enough. That pass unloads one atlas: six queued become five.
  EXPECT_EQ(mng.m_fNextUpdateTime, 0);
  player->Step(1);
  EXPECT_EQ(atlases[0]->mainTexture(), nullptr);  // the oldest release
  for (int i = 1; i < 6; ++i) EXPECT_NE(atlases[i]->mainTexture(), nullptr) << i;
  EXPECT_EQ(mng.m_NeedReleaseAtlas.size(), 5);
}

TEST_F(AtlasManagerTest, ReleaseWithoutAUseDrivesTheCountNegative) {
  CAtlasMng& mng = Ready();
  UITexAtlas* atlas = mng.GetAltas("hud");
  // Going from 0 to -1 neither queues the atlas nor changes its version, unlike the release from 1
  // to 0 in the fifteen-second test.
  mng.RelaaseByAtlas(atlas);
  EXPECT_EQ(atlas->m_nRef, -1);
  EXPECT_EQ(mng.m_NeedReleaseAtlas.size(), 0);
  EXPECT_EQ(atlas->m_nVersion, 0);
}

}  // namespace
