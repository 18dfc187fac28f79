/*
 * Packs small atlas sources and checks what comes out: sprite placement and pixels, repeatable
 * bytes and the messages for bad input. WriteSource lays down PNGs whose colours encode sprite and
 * position, PackAtlases turns them into pages, a catalogue and an animation list, and ReadOutput
 * loads the pages and the catalogue for comparison. The last test goes further: the bcpack tool
 * bundles the same source, and a player with CAtlasMng loads it back. The order of kSprites is
 * shared by writer and checks, because a sprite's place in it sets its red value.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "assets/assets.h"
#include "atlas/c_atlas_mng.h"
#include "atlas/catalogue_builder.h"
#include "atlas/ui_sprite_gif_config.h"
#include "bcpack/atlas_image.h"
#include "bcpack/atlas_pack.h"
#include "engine/player.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"
#include "assets/support/temp_dir.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

// Replaces a file that exists, which the bad-input cases rely on to swap a sidecar or the
// animation list of the good source.
void Write(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A sprite whose every pixel tells where it came from: r = sprite, g = x, b = y.
bcpack::Image Sprite(int index, int w, int h, uint8_t alpha = 255) {
  bcpack::Image img{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4)};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = img.At(x, y);
      // Must fit a byte: the eight sprites are numbered from 1, giving 20 to 160. The coordinates
      // fit too, as no side is longer than 40.
      p[0] = static_cast<uint8_t>(index * 20);
      p[1] = static_cast<uint8_t>(x);
      p[2] = static_cast<uint8_t>(y);
      p[3] = alpha;
    }
  return img;
}

struct SpriteSpec {
  const char* atlas;
  const char* name;
  int w, h;
  uint8_t alpha;
};
// Numbered from 1 in this order by WriteSource and by the placement test; moving an entry changes
// its red value, and wink must stay eighth for the bundle test.
const SpriteSpec kSprites[] = {
    {"hud", "bar_bg", 40, 8, 255},  {"hud", "bar_fill", 38, 6, 255}, {"hud", "icon_a", 16, 16, 200},
    {"hud", "icon_b", 16, 16, 255}, {"hud", "tall", 5, 30, 255},     {"emoji", "smile_0", 24, 24, 128},
    {"emoji", "smile_1", 24, 24, 64}, {"emoji", "wink", 20, 22, 255},
};

// A HUD art source: two atlases, one with a sidecar (padding, a nine-slice
// border, an alpha page), and an animation list.
void WriteSource(const fs::path& root) {
  int i = 0;
  for (const SpriteSpec& s : kSprites)
    Write(root / bcpack::kAtlasSourceFolder / s.atlas / (std::string(s.name) + ".png"),
          bcpack::EncodePNG(Sprite(++i, s.w, s.h, s.alpha)));
  // Emoji gets an alpha page and padding 3. Its sprites with alpha below 255 show later whether
  // transparency moved to that page.
  Write(root / bcpack::kAtlasSourceFolder / "emoji" / "atlas.txt", "# chat emoticons\nalpha\npadding 3\nlod\n");
  // The four numbers are the border widths: with bar_bg at 40 by 8, an inner rect of 40 - 4 - 4 =
  // 32 by 8 - 2 - 2 = 4 remains.
  Write(root / bcpack::kAtlasSourceFolder / "hud" / "atlas.txt", "border bar_bg 4 2 4 2\n");
  Write(root / bcpack::kAtlasSourceFolder / "animations.txt",
        "anim 1 24 24\nframe smile_0 0.25\nframe smile_1 0.25 0 1 24 24\nanim 2 20 22\nframe wink 1\n");
}

struct Packed {
  atlas_test::ReadCatalogue catalogue;
  std::map<std::string, bcpack::Image> pages;
};

Packed ReadOutput(const fs::path& out) {
  Packed p{atlas_test::ReadCatalogue(Read(out / bcpack::kAtlasCatalogueFile)), {}};
  for (const auto& [name, atlas] : p.catalogue.atlases)
    for (const std::string& page : {name, name + "_alpha"}) {
      // An atlas without the alpha option has no _alpha page, so a missing file is skipped. A
      // missing main page still fails in the placement test, where looking it up gives an empty
      // image of another size.
      if (!fs::exists(out / (page + ".png"))) continue;
      std::string reason;
      EXPECT_TRUE(bcpack::DecodePNG(Read(out / (page + ".png")), &p.pages[page], &reason)) << reason;
    }
  return p;
}

TEST(BcpackAtlas, SpritesLandApartWithTheirPixelsAndCorrectRects) {
  TempDir tmp;
  WriteSource(tmp.path());
  bcpack::AtlasPackResult result;
  std::string error;
  ASSERT_TRUE(bcpack::PackAtlases(fs::path(tmp.path()) / bcpack::kAtlasSourceFolder, tmp / "out", &result, &error))
      << error;
  EXPECT_EQ(result.atlases, 2u);
  EXPECT_EQ(result.sprites, 8u);
  ASSERT_EQ(result.files.size(), 5u);  // two pages, an alpha page, the catalogue, the animations
  Packed p = ReadOutput(tmp / "out");
  ASSERT_EQ(p.catalogue.header.version, 4);
  ASSERT_EQ(p.catalogue.sprites.size(), 8u);
  ASSERT_EQ(p.catalogue.atlases.size(), 2u);

  int i = 0;
  for (const SpriteSpec& spec : kSprites) {
    ++i;
    const auto* found = p.catalogue.sprites.find(spec.name);
    ASSERT_NE(found, nullptr) << spec.name;
    const UISpriteInfo& s = **found;
    const UITexAtlas& atlas = **p.catalogue.atlases.find(spec.atlas);
    const bool alphaPage = std::string(spec.atlas) == "emoji";
    // 3 comes from the emoji sidecar; the hud sidecar names no padding, so 2 is the packer's
    // default.
    const int pad = alphaPage ? 3 : 2;
    EXPECT_EQ(s.m_szAtlasName, spec.atlas);
    EXPECT_EQ(s.outer.width, spec.w);
    EXPECT_EQ(s.outer.height, spec.h);
    const bcpack::Image& page = p.pages[spec.atlas];
    ASSERT_EQ(page.width, atlas.m_nTexWidth);
    ASSERT_EQ(page.height, atlas.m_nTexHeight);
    const int x0 = static_cast<int>(s.outer.x), y0 = static_cast<int>(s.outer.y);
    ASSERT_GE(x0 - pad, 0);
    ASSERT_GE(y0 - pad, 0);
    ASSERT_LE(x0 + spec.w + pad, page.width);
    ASSERT_LE(y0 + spec.h + pad, page.height);
    // The rect, padding included, belongs to this sprite alone.
    for (int y = y0 - pad; y < y0 + spec.h + pad; ++y)
      for (int x = x0 - pad; x < x0 + spec.w + pad; ++x) {
        const uint8_t* px = page.At(x, y);
        // Padding repeats the nearest edge pixel, which the clamps express: for bar_bg, 40 wide,
        // the column at x0 - 1 holds 0 in green and the one at x0 + 40 holds 39. A neighbour
        // reaching into the area would show another red.
        ASSERT_EQ(px[0], i * 20) << spec.name << " at " << x << "," << y;
        ASSERT_EQ(px[1], std::clamp(x - x0, 0, spec.w - 1));
        ASSERT_EQ(px[2], std::clamp(y - y0, 0, spec.h - 1));
        // With an alpha page the colour page is opaque, and the sprite's alpha is found at the
        // same position in the alpha page.
        ASSERT_EQ(px[3], alphaPage ? 255 : spec.alpha);
        if (alphaPage) {
          ASSERT_EQ(p.pages[std::string(spec.atlas) + "_alpha"].At(x, y)[0], spec.alpha);
        }
      }
  }
  const UISpriteInfo& bar = **p.catalogue.sprites.find("bar_bg");
  EXPECT_EQ(bar.inner, (engine::RectF{bar.outer.x + 4, bar.outer.y + 2, 32, 4}));
  const UISpriteInfo& icon = **p.catalogue.sprites.find("icon_a");
  EXPECT_EQ(icon.inner, icon.outer);
  const UITexAtlas& emoji = **p.catalogue.atlases.find("emoji");
  EXPECT_EQ(emoji.m_szShaderName, "Unlit/Transparent Colored MainAlpha");
  EXPECT_TRUE(emoji.m_bCanLOD);
  EXPECT_EQ(emoji.m_nAtlasID, 1);  // folders in name order

  UISpriteGifConfig gifs = UISpriteGifConfig::FromBytes(Read(tmp / "out/sprite_anim.bytes").data(),
                                                         static_cast<int32_t>(fs::file_size(tmp / "out/sprite_anim.bytes")));
  ASSERT_EQ(gifs.gifList.size(), 2u);
  ASSERT_EQ(gifs.gifList[0].frame.size(), 2u);
  EXPECT_EQ(gifs.gifList[0].frame[1].SpriteName, "smile_1");
  EXPECT_EQ(gifs.gifList[0].frame[1].OffsetY, 1);
  EXPECT_FLOAT_EQ(gifs.gifList[1].frame[0].fNextGapTime, 1.0f);
}

TEST(BcpackAtlas, SameInputGivesByteIdenticalOutput) {
  TempDir a, b;
  WriteSource(a.path());
  WriteSource(b.path());
  std::string error;
  bcpack::AtlasPackResult ra, rb;
  ASSERT_TRUE(bcpack::PackAtlases(fs::path(a.path()) / bcpack::kAtlasSourceFolder, a / "out", &ra, &error)) << error;
  ASSERT_TRUE(bcpack::PackAtlases(fs::path(b.path()) / bcpack::kAtlasSourceFolder, b / "out", &rb, &error)) << error;
  // Asserted because the loop indexes both lists. Names are compared without folders, since the
  // two runs write to different ones.
  ASSERT_EQ(ra.files.size(), rb.files.size());
  for (size_t i = 0; i < ra.files.size(); ++i) {
    EXPECT_EQ(ra.files[i].filename(), rb.files[i].filename());
    EXPECT_EQ(Read(ra.files[i]), Read(rb.files[i])) << ra.files[i];
  }
}

struct BadSource {
  const char* file;
  // Empty bytes are replaced by a valid 2 by 2 PNG, so that the case fails on the sprite's name
  // and not on decoding.
  std::string bytes;
  const char* message;
};

TEST(BcpackAtlas, BadInputIsRefusedNamingTheFile) {
  const BadSource cases[] = {
      {"hud/broken.png", "\x89PNG but not really", "cannot decode"},
      {"hud/notes.txt", "x", "holds only PNG sprites"},
      {"hud/atlas.txt", "padding many\n", "atlas.txt:1: padding takes"},
      {"hud/atlas.txt", "border nobody 1 1 1 1\n", "border names no sprite nobody"},
      {"hud/atlas.txt", "max_size 8\n", "do not fit"},
      {"emoji/bar_bg.png", "", "already in atlas"},
      {"animations.txt", "anim 1 2 2\nframe ghost 1\n", "animations.txt:2: no sprite named ghost"},
      {"animations.txt", "frame smile_0 1\n", "frame before the first anim"},
  };
  // Each case spoils a fresh copy of the good source with one file, so cases do not affect each
  // other. The bar_bg case shows that sprite names must be unique across atlases, since hud
  // already has one.
  for (const BadSource& c : cases) {
    TempDir tmp;
    WriteSource(tmp.path());
    std::string bytes = c.bytes.empty() ? bcpack::EncodePNG(Sprite(1, 2, 2)) : c.bytes;
    Write(fs::path(tmp.path()) / bcpack::kAtlasSourceFolder / c.file, bytes);
    bcpack::AtlasPackResult result;
    std::string error;
    EXPECT_FALSE(bcpack::PackAtlases(fs::path(tmp.path()) / bcpack::kAtlasSourceFolder, tmp / "out", &result, &error));
    EXPECT_NE(error.find(c.message), std::string::npos) << c.file << ": " << error;
  }
}

// bcpack's bundles, read back by the shell: the atlas manager finds the
// catalogue and the page in the bundle of the atlas folder.
TEST(BcpackAtlas, ShellLoadsThePackedCatalogueAndPagesFromTheBundle) {
  TempDir tmp;
  WriteSource(fs::path(tmp.path()) / "src");
  std::string output;
  ASSERT_EQ(testsupport::RunBcpack("--source " + tmp / "src" + " --out " + tmp / "out" + " --packaged loose --platforms windows", &output), 0)
      << output;
  const fs::path packaged = fs::path(tmp.path()) / "out/packaged";
  ASSERT_TRUE(fs::exists(packaged / "assets_artassets_hudassets_texture_atlas.content")) << output;
  // Packing again into another folder checks that the atlas bundle, too, comes out byte for byte
  // the same.
  std::string again;
  ASSERT_EQ(testsupport::RunBcpack("--source " + tmp / "src" + " --out " + tmp / "out2" + " --packaged loose --platforms windows", &again), 0);
  EXPECT_EQ(Read(packaged / "assets_artassets_hudassets_texture_atlas.content"),
            Read(fs::path(tmp.path()) / "out2/packaged/assets_artassets_hudassets_texture_atlas.content"));

  engine::PlayerOptions options;
  options.folders = {tmp / "data", packaged.string(), tmp / "persist"};
  fs::create_directories(tmp / "persist/DLC");
  auto player = std::make_unique<engine::Player>(options);
  vesk::Assets::updatePath = tmp / "persist/DLC/";
  vesk::Assets::basePath = packaged.string() + "/";
  auto manifest = vesk::Assets::Initialize();
  // Bundles open on worker threads: step frames until the manifest is in.
  for (int i = 0; i < 20000 && !manifest->isDone(); ++i) {
    player->Step(1);
    // The pause gives the worker threads time; 20000 rounds of at least 1 ms allow the manifest 20
    // s or more.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(manifest->isDone());
  ASSERT_EQ(manifest->error, "");

  CAtlasMng* mng = CAtlasMng::instance();
  ASSERT_NE(mng, nullptr);
  player->Step(1);
  ASSERT_EQ(mng->GetAllSpriteNumb(), 8);
  const int32_t wink = mng->SpriteNameToID("wink");
  ASSERT_GT(wink, 0);
  bool loaded = false;
  mng->QueryAtlasBySpriteID(wink, [&] { loaded = true; });
  player->Step(1);
  ASSERT_TRUE(loaded);
  UITexAtlas* atlas = mng->FastGetAtlasBySpriteID(wink);
  auto page = atlas->mainTexture();
  ASSERT_NE(page, nullptr);
  // The callback also runs when a page fails to load and the placeholder stays, so the width is
  // what shows that the packed page arrived.
  EXPECT_EQ(page->width(), atlas->m_nTexWidth);
  ASSERT_NE(atlas->m_MainAlpha, nullptr);
  // Rows are stored bottom first: the sprite's top-left pixel is at y = H - 1 - outer.y.
  const UISpriteInfo* s = mng->GetSpriteByID(wink);
  // With a page 64 high and outer.y 3, for example, this reads row 60.
  engine::Rgba32 px = page->GetPixel(static_cast<int>(s->outer.x), page->height() - 1 - static_cast<int>(s->outer.y));
  // wink is eighth in kSprites, so its red is 160; green and blue are 0 at its top-left pixel.
  EXPECT_EQ(px.r, 8 * 20);
  EXPECT_EQ(px.g, 0);
  EXPECT_EQ(px.b, 0);
  // The paths are static; emptied here, after the player is gone, they do not reach the next test.
  player.reset();
  vesk::Assets::basePath.clear();
  vesk::Assets::updatePath.clear();
}

}  // namespace
