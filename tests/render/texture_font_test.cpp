#include <gtest/gtest.h>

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

constexpr const char* kCjkFont = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

TEST(TextureTest, PngRoundTripKeepsPixelsAndOrientation) {
  std::vector<Rgba32> px = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 128}, {10, 20, 30, 0},
                            {1, 2, 3, 4},     {5, 6, 7, 8}};
  auto t = Texture2D::FromPixels(3, 2, px);
  std::vector<uint8_t> png = t->EncodeToPNG();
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
  std::vector<uint8_t> cut = Texture2D::FromPixels(4, 4, std::vector<Rgba32>(16, {9, 9, 9, 255}))->EncodeToPNG();
  cut.resize(cut.size() / 2);
  EXPECT_EQ(Texture2D::FromPNG(cut, "cut.png"), nullptr);
  EXPECT_EQ(Texture2D::FromPNG({}, "empty.png"), nullptr);
  EXPECT_TRUE(log.Contains("texture \"empty.png\" does not decode as an image (0 bytes): no data"));
}

TEST(FontTest, FileThatIsNotAFontGivesAnEmptyFont) {
  rendertest::LogRecorder log;
  auto path = std::filesystem::temp_directory_path() / "bc-not-a-font.ttf";
  std::ofstream(path) << "this is plain text, not glyphs";
  auto font = Font::FromFile(path.string());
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
  EXPECT_FALSE(font->GetCharacterInfo(U'中', zh, 20)) << "another size was not requested";
  // The glyph's texture area holds coverage where the glyph is drawn.
  const Texture2D& tex = *font->texture();
  int covered = 0;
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
  font->textureRebuilt.Add([&](Font* f) {
    EXPECT_EQ(f, font.get());
    ++notices;
  });
  ASSERT_TRUE(font->RequestCharactersInTexture("一", 32));
  CharacterInfo before;
  ASSERT_TRUE(font->GetCharacterInfo(U'一', before, 32));
  const int width = font->texture()->width();
  std::string many;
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
  EXPECT_NE(after.uvTopRight.x, before.uvTopRight.x) << "texture coordinates follow the bigger atlas";
}

TEST(FontTest, Utf8DecodingReplacesMalformedBytes) {
  EXPECT_EQ(DecodeUtf8("a中\xF0\x9F\x98\x80"), (std::u32string{U'a', U'中', U'\U0001F600'}));
  EXPECT_EQ(DecodeUtf8("\xE4\xB8"), (std::u32string{U'\uFFFD', U'\uFFFD'}));
  EXPECT_EQ(DecodeUtf8("\xFF" "b"), (std::u32string{U'\uFFFD', U'b'}));
}

class HeadlessTest : public rendertest::RenderTest {};

TEST_F(HeadlessTest, FramesDrawWithoutAVideoDriver) {
  auto frame = RenderFrame();
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->width(), 320);
  EXPECT_EQ(frame->GetPixel(5, 5), (Rgba32{24, 28, 36, 255})) << "a frame without cameras is cleared";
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
  EXPECT_EQ(m.shader()->texture(m), main) << "without the keyword the main page is drawn as it is";
  m.EnableKeyword("MAIN_ALPHA_ON");
  auto composed = m.shader()->texture(m);
  ASSERT_TRUE(composed);
  EXPECT_EQ(composed->GetPixel(0, 0), (engine::Rgba32{200, 100, 50, 128}));
  EXPECT_EQ(composed->GetPixel(1, 0), (engine::Rgba32{10, 20, 30, 0}));
  EXPECT_EQ(m.shader()->texture(m), composed) << "kept while the pages do not change";
  alpha->SetPixel(1, 0, {255, 255, 255, 255});
  alpha->Apply();
  EXPECT_EQ(m.shader()->texture(m)->GetPixel(1, 0).a, 255) << "redone after the alpha page changed";
}

}  // namespace
