/*
 * Checks the path of pixels through textures, fonts, frames, the overlay and materials, mostly by
 * reading single texels back. Pixel rows count from the bottom, so places measured from the top,
 * such as overlay windows, are turned over before use. Font tests request characters first and
 * look them up afterwards, because a lookup finds only what was requested at that size. They also
 * follow glyphs through atlas growth, where texture coordinates change but pixels must not. Frame
 * and overlay tests step a headless player; the others need no player.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/fonts/font.h"
#include "engine/overlay/overlay.h"
#include "engine/render/frame_renderer.h"
#include "engine/render/material.h"
#include "engine/render/shader.h"
#include "engine/render/texture.h"
#include "render_fixture.h"

#include <SDL.h>
#include <imgui.h>

using namespace engine;

namespace {

// An absolute path on the machine that runs the tests; the glyph tests fail where this font is not
// installed.
constexpr const char* kCjkFont = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

TEST(TextureTest, PngRoundTripKeepsPixelsAndOrientation) {
  // The size is 3 by 2 so that swapped sides would show, and the fourth pixel has colour under
  // zero alpha, which would be lost if colours were multiplied by alpha on the way.
  std::vector<Rgba32> px = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 128}, {10, 20, 30, 0},
                            {1, 2, 3, 4},     {5, 6, 7, 8}};
  auto t = Texture2D::FromPixels(3, 2, px);
  std::vector<uint8_t> png = t->EncodeToPNG();
  // A PNG signature takes 8 bytes, with the letter P as the second, so a real file must be longer.
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(png[1], 'P');
  auto back = Texture2D::FromPNG(png, "round trip");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width(), 3);
  EXPECT_EQ(back->height(), 2);
  EXPECT_EQ(back->GetPixels(), px);
  EXPECT_EQ(back->GetPixel(0, 1), (Rgba32{10, 20, 30, 0})) << "row 1 is the upper row";
}

TEST(TextureTest, BytesThatAreNotAnImageGiveNullAndALogLine) {
  rendertest::LogRecorder log;
  EXPECT_EQ(Texture2D::FromPNG({'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'}, "broken.png"), nullptr);
  EXPECT_TRUE(log.Contains("texture \"broken.png\" does not decode as an image (9 bytes)")) << log.All();
  // Half of a valid file still has a good signature and header, so this covers data that runs out
  // midway, which must give null rather than a partly filled texture.
  std::vector<uint8_t> cut = Texture2D::FromPixels(4, 4, std::vector<Rgba32>(16, {9, 9, 9, 255}))->EncodeToPNG();
  cut.resize(cut.size() / 2);
  EXPECT_EQ(Texture2D::FromPNG(cut, "cut.png"), nullptr);
  EXPECT_EQ(Texture2D::FromPNG({}, "empty.png"), nullptr);
  EXPECT_TRUE(log.Contains("texture \"empty.png\" does not decode as an image (0 bytes): no data"));
}

// A block written where it lies partly or wholly outside keeps only the part
// inside, each texel where a checked per-texel write would put it.
TEST(TextureTest, BlockWritesAreClippedToTheTexture) {
  // Position and size of a block written into a 6 by 5 texture; the position may be negative.
  struct Case {
    const char* what;
    int x, y, w, h;
  };
  const Case cases[] = {
      {"inside", 1, 1, 3, 2},
      {"over the left and bottom edges", -2, -1, 4, 3},
      {"over the right and top edges", 4, 3, 4, 4},
      {"larger than the texture", -1, -1, 8, 7},
      {"wholly to the right", 6, 0, 2, 2},
      {"wholly below", 0, -3, 2, 2},
      {"empty", 2, 2, 0, 3},
  };
  for (const Case& c : cases) {
    std::vector<Rgba32> block;
    // Red and green count up with the index, so a texel that lands in the wrong place is noticed.
    // The largest block has 8 * 7 = 56 texels, so 100 + i stays within a byte.
    for (int i = 0; i < c.w * c.h; ++i) block.push_back({static_cast<uint8_t>(i), static_cast<uint8_t>(100 + i), 7, 255});
    auto blockWrite = Texture2D::FromPixels(6, 5, std::vector<Rgba32>(30, {1, 1, 1, 1}));
    auto texelWrites = Texture2D::FromPixels(6, 5, std::vector<Rgba32>(30, {1, 1, 1, 1}));
    // Clipping must also skip ahead in the source while keeping its full row width. For the block
    // at (-2, -1) of size 4 by 3, the texel for (0, 0) is row 1, column 2, index 1 * 4 + 2 = 6.
    blockWrite->SetPixels(c.x, c.y, c.w, c.h, block.data());
    for (int row = 0; row < c.h; ++row)
      for (int col = 0; col < c.w; ++col) texelWrites->SetPixel(c.x + col, c.y + row, block[static_cast<size_t>(row * c.w + col)]);
    EXPECT_EQ(blockWrite->GetPixels(), texelWrites->GetPixels()) << c.what;
  }
}

TEST(FontTest, FileThatIsNotAFontGivesAnEmptyFont) {
  rendertest::LogRecorder log;
  auto path = std::filesystem::temp_directory_path() / "bc-not-a-font.ttf";
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // font loader opens the file.
  std::ofstream(path) << "this is plain text, not glyphs";
  auto font = Font::FromFile(path.string());
  // A bad file still gives a font object, one that answers false or 0 to what is asked below, so
  // callers can use it without a null check.
  ASSERT_TRUE(font);
  EXPECT_FALSE(font->valid());
  EXPECT_TRUE(log.Contains("is not a font file")) << log.All();
  EXPECT_FALSE(font->RequestCharactersInTexture("abc"));
  CharacterInfo info;
  EXPECT_FALSE(font->GetCharacterInfo('a', info));
  EXPECT_EQ(font->lineHeight(), 0);
  std::filesystem::remove(path);
}

TEST(FontTest, GlyphRecordsFromTheCjkFont) {
  auto font = Font::FromFile(kCjkFont, 32);
  ASSERT_TRUE(font->valid());
  ASSERT_TRUE(font->RequestCharactersInTexture("中A g", 32));
  CharacterInfo zh, a, g, space;
  ASSERT_TRUE(font->GetCharacterInfo(U'中', zh, 32));
  ASSERT_TRUE(font->GetCharacterInfo('A', a, 32));
  ASSERT_TRUE(font->GetCharacterInfo('g', g, 32));
  ASSERT_TRUE(font->GetCharacterInfo(' ', space, 32));
  EXPECT_GE(zh.advance, 30) << "CJK glyphs are about one em wide";
  EXPECT_GT(zh.maxY, 20);
  EXPECT_LT(g.minY, 0) << "the descender of g goes below the baseline";
  EXPECT_EQ(a.minY, 0);
  EXPECT_GT(space.advance, 0);
  EXPECT_EQ(space.glyphWidth(), 0);
  // A lookup does not add the glyph itself. The same zh is read again below, so a failed lookup
  // must leave its argument as it was.
  EXPECT_FALSE(font->GetCharacterInfo(U'中', zh, 20)) << "another size was not requested";
  // The glyph's texture area holds coverage where the glyph is drawn.
  const Texture2D& tex = *font->texture();
  int covered = 0;
  // Texture coordinates times the atlas size give the glyph's box in texels, and its sides must
  // match the glyph size exactly, with no padding counted in.
  const int x0 = static_cast<int>(zh.uvBottomLeft.x * tex.width()), x1 = static_cast<int>(zh.uvTopRight.x * tex.width());
  const int y0 = static_cast<int>(zh.uvBottomLeft.y * tex.height()), y1 = static_cast<int>(zh.uvTopRight.y * tex.height());
  EXPECT_EQ(x1 - x0, zh.glyphWidth());
  EXPECT_EQ(y1 - y0, zh.glyphHeight());
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) covered += tex.GetPixel(x, y).a > 128;
  EXPECT_GT(covered, zh.glyphWidth() * zh.glyphHeight() / 8);
  // 中 is symmetric left to right and its long vertical stroke is in the middle column.
  int middle = 0;
  for (int y = y0; y < y1; ++y) middle += tex.GetPixel((x0 + x1) / 2, y).a > 128;
  EXPECT_GT(middle, (y1 - y0) * 3 / 4);
}

TEST(FontTest, AtlasGrowsAndTellsSubscribers) {
  auto font = Font::FromFile(kCjkFont, 32);
  int notices = 0;
  // The growth of the atlas is reported here; the count covers both requests below, so the first,
  // small one must not send a notice.
  font->textureRebuilt.Add([&](Font* f) {
    EXPECT_EQ(f, font.get());
    ++notices;
  });
  ASSERT_TRUE(font->RequestCharactersInTexture("一", 32));
  CharacterInfo before;
  ASSERT_TRUE(font->GetCharacterInfo(U'一', before, 32));
  const int width = font->texture()->width();
  std::string many;
  // Spells out 200 characters in three-byte UTF-8, starting with the one already in the atlas. The
  // last, U+4EC7, becomes E4 BB 87.
  for (char32_t c = 0x4E00; c < 0x4E00 + 200; ++c) {
    many += static_cast<char>(0xE0 | (c >> 12));
    many += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    many += static_cast<char>(0x80 | (c & 0x3F));
  }
  ASSERT_TRUE(font->RequestCharactersInTexture(many, 32));
  EXPECT_GT(font->texture()->width() * font->texture()->height(), width * width);
  EXPECT_GT(font->atlasRebuildCount(), 0);
  EXPECT_EQ(notices, 1) << "one notice per request, after the whole request is in";
  CharacterInfo after;
  ASSERT_TRUE(font->GetCharacterInfo(U'一', after, 32));
  EXPECT_EQ(after.advance, before.advance);
  // The advance is in pixels and stays, while the coordinates are fractions of the atlas size and
  // change with it. Coordinates read before a growth are therefore stale.
  EXPECT_NE(after.uvTopRight.x, before.uvTopRight.x) << "texture coordinates follow the bigger atlas";
}

// Right only for U+0800 to U+FFFF, which take three bytes: 4, 6 and 6 bits go behind the markers
// E0, 80 and 80. U+4E00 becomes E4 B8 80.
std::string Utf8Of(char32_t c) {
  std::string s;
  s += static_cast<char>(0xE0 | (c >> 12));
  s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  s += static_cast<char>(0x80 | (c & 0x3F));
  return s;
}

// The coverage of a glyph's box in the atlas, top row first; empty when a
// texel of it is not white (glyphs are white, their coverage in alpha).
std::vector<uint8_t> GlyphCoverage(const Font& font, char32_t ch, int size) {
  CharacterInfo info;
  // An empty result also stands for a character that was not requested at this size, so callers
  // must check for it before comparing two glyphs.
  if (!font.GetCharacterInfo(ch, info, size)) return {};
  const Texture2D& tex = *font.texture();
  // Rounded, because the product of the fraction and the size can fall just below a whole number,
  // and cutting it off would read one texel too far to the left or down.
  const int x0 = static_cast<int>(std::lround(info.uvBottomLeft.x * tex.width()));
  const int y0 = static_cast<int>(std::lround(info.uvBottomLeft.y * tex.height()));
  std::vector<uint8_t> out;
  for (int y = info.glyphHeight() - 1; y >= 0; --y)
    for (int x = 0; x < info.glyphWidth(); ++x) {
      const Rgba32 t = tex.GetPixel(x0 + x, y0 + y);
      if (t.r != 255 || t.g != 255 || t.b != 255) return {};
      out.push_back(t.a);
    }
  return out;
}

// Every re-pack moves the glyphs already in the atlas: the one that did not
// fit (added while the atlas grows), those before it, and those moved by
// earlier growths must all keep their pixels, whichever way the atlas grew
// (glyph by glyph, or at once for a long request).
TEST(FontTest, GlyphPixelsSurviveEveryRepack) {
  constexpr int kSize = 32, kCount = 160;
  auto oneByOne = Font::FromFile(kCjkFont, kSize);
  auto atOnce = Font::FromFile(kCjkFont, kSize);
  ASSERT_TRUE(oneByOne->valid());
  std::vector<std::vector<uint8_t>> whenAdded;
  std::string all;
  for (char32_t c = 0x4E00; c < 0x4E00 + kCount; ++c) {
    ASSERT_TRUE(oneByOne->RequestCharactersInTexture(Utf8Of(c), kSize));
    // Taken right after the glyph goes in, so it is the reference for the growths that follow; the
    // earliest glyphs go through the most of them.
    whenAdded.push_back(GlyphCoverage(*oneByOne, c, kSize));
    all += Utf8Of(c);
  }
  ASSERT_TRUE(atOnce->RequestCharactersInTexture(all, kSize));
  // At least two growths are needed, or no glyph would have been moved twice and the comparison
  // below would prove less.
  EXPECT_GE(oneByOne->atlasRebuildCount(), 2) << "the atlas grew while glyphs were added one at a time";
  int covered = 0;
  for (int i = 0; i < kCount; ++i) {
    const char32_t c = 0x4E00 + static_cast<char32_t>(i);
    const std::vector<uint8_t> now = GlyphCoverage(*oneByOne, c, kSize);
    // Two empty results would compare as equal, so a missing or wrongly coloured glyph has to stop
    // the test here.
    ASSERT_FALSE(whenAdded[static_cast<size_t>(i)].empty()) << "U+" << std::hex << static_cast<uint32_t>(c);
    EXPECT_EQ(now, whenAdded[static_cast<size_t>(i)]) << "U+" << std::hex << static_cast<uint32_t>(c) << " after the re-packs";
    EXPECT_EQ(GlyphCoverage(*atOnce, c, kSize), now) << "U+" << std::hex << static_cast<uint32_t>(c) << " added at once";
    // Adds 1 for a glyph with at least one texel over 128, however many it has, so the sum can be
    // compared with the number of glyphs.
    covered += std::count_if(now.begin(), now.end(), [](uint8_t a) { return a > 128; }) > 0;
  }
  EXPECT_EQ(covered, kCount) << "every glyph has ink";
}

TEST(FontTest, Utf8DecodingReplacesMalformedBytes) {
  EXPECT_EQ(DecodeUtf8("a中\xF0\x9F\x98\x80"), (std::u32string{U'a', U'中', U'\U0001F600'}));
  // A three-byte character cut after two bytes gives one replacement character for each stray
  // byte, not one for the pair.
  EXPECT_EQ(DecodeUtf8("\xE4\xB8"), (std::u32string{U'\uFFFD', U'\uFFFD'}));
  // The literal is split because a hex escape takes in every hex digit that follows, and b is one.
  EXPECT_EQ(DecodeUtf8("\xFF" "b"), (std::u32string{U'\uFFFD', U'b'}));
}

class HeadlessTest : public rendertest::RenderTest {};

TEST_F(HeadlessTest, FramesDrawWithoutAVideoDriver) {
  auto frame = RenderFrame();
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->width(), 320);
  EXPECT_EQ(frame->GetPixel(5, 5), (Rgba32{24, 28, 36, 255})) << "a frame without cameras is cleared";
  // SDL returns the flags of the subsystems that are running, so 0 means that video was not
  // started by creating the player or drawing the frame.
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "the software renderer needs no video subsystem";
  std::vector<uint8_t> png = frame->EncodeToPNG();
  auto back = Texture2D::FromPNG(png, "screenshot");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->GetPixels(), frame->GetPixels());
}

class OverlayTest : public rendertest::RenderTest {};

TEST_F(OverlayTest, WindowsDrawOverTheFrameAndSeeThePointer) {
  auto* renderer = FrameRenderer::Current();
  ASSERT_TRUE(renderer);
  bool clicked = false;
  // The callback runs within later frames and writes to a local variable, so that variable has to
  // outlive the frames rendered below.
  renderer->overlay().windows().Add([&] {
    ImGui::SetNextWindowPos(ImVec2(10, 10));
    ImGui::SetNextWindowSize(ImVec2(150, 80));
    ImGui::Begin("Debug");
    if (ImGui::Button("Press", ImVec2(100, 30))) clicked = true;
    ImGui::End();
  });
  auto blank = RenderFrame();
  // The window covers the top-left corner (y from the bottom in read-back pixels).
  Rgba32 inWindow = blank->GetPixel(60, 180 - 60);
  EXPECT_NE(inWindow, (Rgba32{24, 28, 36, 255})) << "the overlay window is drawn";
  EXPECT_EQ(blank->GetPixel(300, 20), (Rgba32{24, 28, 36, 255}));
  // Press and release on the button (its centre is near (10 + 8 + 50, 10 + 27 + 15) from the top).
  const Vec2 button{68, 180 - 52};
  // Move, press and release each get a frame of their own: the button must see the pointer over it
  // before the press, and ImGui reports a click when the press is let go on the same button.
  player->input().InjectPointer(button);
  RenderFrame();
  player->input().InjectButton(0, true);
  RenderFrame();
  player->input().InjectButton(0, false);
  RenderFrame();
  EXPECT_TRUE(clicked);
  EXPECT_TRUE(renderer->overlay().wantsPointer());
}

}  // namespace

namespace {

TEST(MaterialTest, UnknownShaderIsLoggedAndDrawsNothing) {
  rendertest::LogRecorder log;
  engine::Material m("Custom/Missing");
  // The material itself is still made; the missing shader shows as null, which code that draws
  // with it has to expect.
  EXPECT_EQ(m.shader(), nullptr);
  EXPECT_TRUE(log.Contains("material: no shader named \"Custom/Missing\""));
  engine::Material known("Unlit/HUDSprite");
  ASSERT_NE(known.shader(), nullptr);
  EXPECT_FALSE(known.IsKeywordEnabled("MAIN_ALPHA_ON"));
  known.EnableKeyword("MAIN_ALPHA_ON");
  EXPECT_TRUE(known.IsKeywordEnabled("MAIN_ALPHA_ON"));
  EXPECT_FLOAT_EQ(known.GetFloat("_ReverseY", 1), 1) << "unset floats give the fallback";
}

TEST(MaterialTest, AlphaPageSuppliesAlphaWhenTheKeywordIsOn) {
  engine::Material m("Unlit/HUDSprite");
  auto main = engine::Texture2D::FromPixels(2, 1, {{200, 100, 50, 255}, {10, 20, 30, 255}});
  auto alpha = engine::Texture2D::FromPixels(2, 1, {{128, 128, 128, 255}, {0, 0, 0, 255}});
  m.SetMainTexture(main);
  m.SetTexture("_MainAlpha", alpha);
  // Compares the pointers, so the main page itself must come back and not a copy.
  EXPECT_EQ(m.shader()->texture(m), main) << "without the keyword the main page is drawn as it is";
  m.EnableKeyword("MAIN_ALPHA_ON");
  auto composed = m.shader()->texture(m);
  ASSERT_TRUE(composed);
  // Colour comes from the main page and alpha from the grey level of the other page: 128 replaces
  // 255. That page's own alpha is 255 in both texels and is not what gets used.
  EXPECT_EQ(composed->GetPixel(0, 0), (engine::Rgba32{200, 100, 50, 128}));
  EXPECT_EQ(composed->GetPixel(1, 0), (engine::Rgba32{10, 20, 30, 0}));
  // The same object must come back, so pages that stay the same are not combined again on each
  // call.
  EXPECT_EQ(m.shader()->texture(m), composed) << "kept while the pages do not change";
  // Turns the second texel of the alpha page from black to white, so the combined alpha there must
  // go from 0 to 255; a result kept from before would still give 0.
  alpha->SetPixel(1, 0, {255, 255, 255, 255});
  alpha->Apply();
  EXPECT_EQ(m.shader()->texture(m)->GetPixel(1, 0).a, 255) << "redone after the alpha page changed";
}

}  // namespace
