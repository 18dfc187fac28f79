// Pictures of the main drawing paths, compared with tests/golden.
#include <gtest/gtest.h>

#include "engine/fonts/font.h"
#include "engine/node.h"
#include "engine/render/camera.h"
#include "engine/render/command_buffer.h"
#include "engine/render/frame_renderer.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/texture.h"
#include "render_fixture.h"

using namespace engine;

namespace {

// HudFontChineseLine asserts that this font loads, so on a machine without it the test fails
// rather than being skipped.
constexpr const char* kCjkFont = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

// Sets up one tagged camera at z = -10, looking along +z at a 320 by 180 picture, with a command
// buffer already attached. Tests add nodes or record draws and then render one frame. With a 60
// degree view, one unit at depth 10 covers about 15.6 pixels, which the pixel positions below
// build on.
class GoldenTest : public rendertest::RenderTest {
 protected:
  GoldenTest() : RenderTest(320, 180) {
    Node* n = Node::Create("Main Camera");
    n->SetTag("MainCamera");
    n->SetPosition({0, 0, -10});
    camera = n->AddComponent<Camera>();
    camera->backgroundColor = {30, 34, 44, 255};
    buffer = std::make_shared<CommandBuffer>();
    camera->AddCommandBuffer(CameraEvent::AfterImageEffects, buffer);
  }

  // One HUD quad anchored at `anchor`: corners in the offset space of the
  // HUD (pixels, y up), in the HUD's vertex order RU, RD, LD, LU.
  static void AddQuad(Mesh& m, Vec3 anchor, Vec2 origin, float w, float h, Vec2 uvMin, Vec2 uvMax, Rgba32 colour) {
    // Taken before the vertices are added, so several quads can share one mesh and each indexes
    // its own four.
    const int32_t base = static_cast<int32_t>(m.vertices.size());
    // With y up these run lower right, upper right, upper left, lower left. The uvs below follow
    // the same order, with the smaller v at the bottom.
    const Vec2 corners[4] = {{w, 0}, {w, h}, {0, h}, {0, 0}};
    const Vec2 uvs[4] = {{uvMax.x, uvMin.y}, {uvMax.x, uvMax.y}, {uvMin.x, uvMax.y}, {uvMin.x, uvMin.y}};
    for (int i = 0; i < 4; ++i) {
      // All four vertices sit on the anchor and the shape is only in uv2. The offsets are applied
      // in pixels after projection, so the quad keeps its size at any distance.
      m.vertices.push_back(anchor);
      m.uv2.push_back(origin + corners[i]);
      m.uv.push_back(uvs[i]);
      m.colors.push_back(colour);
    }
    for (int32_t i : {0, 1, 2, 2, 3, 0}) m.triangles.push_back(base + i);
  }

  // 16x16: an upward arrow (white) on a red top half and a blue bottom half,
  // so both the placement and the orientation show.
  static std::shared_ptr<Texture2D> ArrowTexture() {
    std::vector<Rgba32> px(16 * 16);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        // The head covers rows 9 to 15 and narrows upward: x from 2 to 14 at y = 9, only x = 8 at
        // y = 15. The shaft is x from 6 to 9 in rows 2 to 8.
        const bool arrow = (y >= 9 && std::abs(x - 8) <= 15 - y) || (y < 9 && y >= 2 && x >= 6 && x <= 9);
        // Row 0 is the bottom of the picture, so y of 8 and above is the red top half.
        Rgba32 c = y >= 8 ? Rgba32{220, 60, 50, 255} : Rgba32{50, 90, 220, 255};
        px[static_cast<size_t>(y * 16 + x)] = arrow ? Rgba32{255, 255, 255, 255} : c;
      }
    auto t = Texture2D::FromPixels(16, 16, std::move(px));
    // Point filtering keeps texel colours unmixed, so tests can compare exact values. On the 48
    // pixel quad a texel is 3 pixels wide.
    t->filterMode = FilterMode::Point;
    return t;
  }

  void HudSpriteScene(float reverseY) {
    auto mesh = std::make_shared<Mesh>();
    mesh->MarkDynamic();
    // Anchor left of centre: the quad starts at its projection and grows right and up.
    AddQuad(*mesh, {-2, 0, 0}, {0, 0}, 48, 48, {0, 0}, {1, 1}, {255, 255, 255, 255});
    // A second quad at another anchor, offset and tinted green.
    AddQuad(*mesh, {3, -1, 5}, {-20, 10}, 32, 32, {0, 0}, {1, 1}, {120, 255, 120, 255});
    auto material = std::make_shared<Material>("Unlit/HUDSprite");
    material->SetMainTexture(ArrowTexture());
    // With 1 the quad grows up from its anchor, with -1 it hangs down from it.
    material->SetFloat("_ReverseY", reverseY);
    buffer->DrawMesh(mesh, Matrix4x4::Identity(), material);
  }

  Camera* camera;
  // Shared with the camera, so draws a test records after the constructor still reach the frame.
  std::shared_ptr<CommandBuffer> buffer;
};

TEST_F(GoldenTest, HudSpriteAtProjectedAnchor) {
  HudSpriteScene(1);
  auto frame = RenderFrame();
  ASSERT_TRUE(frame);
  // The first anchor projects to (x, 90); the quad's lower-left corner sits there.
  Vec3 anchor = camera->WorldToScreenPoint({-2, 0, 0});
  // The anchor is near (128.8, 90), so this pixel lies in the quad's corner texel, which is plain
  // blue and clear of the arrow.
  Rgba32 inside = frame->GetPixel(static_cast<int>(anchor.x) + 2, static_cast<int>(anchor.y) + 2);
  EXPECT_EQ(inside.b, 220) << "the bottom half of the texture (blue) is just above the anchor";
  EXPECT_EQ(frame->GetPixel(static_cast<int>(anchor.x) + 2, static_cast<int>(anchor.y) - 3), (Rgba32{30, 34, 44, 255}))
      << "nothing below the anchor";
  EXPECT_TRUE(rendertest::MatchesGolden(*frame, "hud_sprite"));
}

TEST_F(GoldenTest, HudSpriteWithReversedY) {
  HudSpriteScene(-1);
  auto frame = RenderFrame();
  ASSERT_TRUE(frame);
  Vec3 anchor = camera->WorldToScreenPoint({-2, 0, 0});
  // 220 marks the blue half: the background's blue is 44, the arrow's is 255 and the red half's is
  // 50. This position is background when the quad is not reversed.
  EXPECT_EQ(frame->GetPixel(static_cast<int>(anchor.x) + 2, static_cast<int>(anchor.y) - 3).b, 220)
      << "the quad hangs below the anchor, its blue half next to it";
  EXPECT_TRUE(rendertest::MatchesGolden(*frame, "hud_sprite_reverse_y"));
}

TEST_F(GoldenTest, HudFontChineseLine) {
  auto font = Font::FromFile(kCjkFont, 24);
  ASSERT_TRUE(font && font->valid());
  const std::string text = "你好，世界！血量 100";
  // Glyphs must be requested before their metrics and uvs are read below, and the same size of 24
  // is used in both calls.
  ASSERT_TRUE(font->RequestCharactersInTexture(text, 24));
  auto mesh = std::make_shared<Mesh>();
  // The anchor at x = 0 projects to the middle of the picture, so the line starts 110 pixels left
  // of it, at about x = 50.
  float pen = -110;
  for (char32_t ch : DecodeUtf8(text)) {
    CharacterInfo g;
    ASSERT_TRUE(font->GetCharacterInfo(ch, g, 24)) << static_cast<uint32_t>(ch);
    // A glyph without width, such as the space, gets no quad but still moves the pen on.
    if (g.glyphWidth() > 0) {
      // Glyph quads: corners (maxX, minY), (maxX, maxY), (minX, maxY), (minX, minY) around the pen.
      const int32_t base = static_cast<int32_t>(mesh->vertices.size());
      const Vec2 corners[4] = {{float(g.maxX), float(g.minY)}, {float(g.maxX), float(g.maxY)},
                               {float(g.minX), float(g.maxY)}, {float(g.minX), float(g.minY)}};
      // Same corner order as the offsets above; a mismatch would turn or mirror the glyphs.
      const Vec2 uvs[4] = {g.uvBottomRight, g.uvTopRight, g.uvTopLeft, g.uvBottomLeft};
      for (int i = 0; i < 4; ++i) {
        mesh->vertices.push_back({0, 1, 0});
        mesh->uv2.push_back(corners[i] + Vec2{pen, 0});
        mesh->uv.push_back(uvs[i]);
        mesh->colors.push_back({255, 230, 120, 255});
      }
      for (int32_t i : {0, 1, 2, 2, 3, 0}) mesh->triangles.push_back(base + i);
    }
    pen += static_cast<float>(g.advance);
  }
  auto material = std::make_shared<Material>("Unlit/HUDFont");
  material->SetMainTexture(font->texture());
  buffer->DrawMesh(mesh, Matrix4x4::Identity(), material);
  auto frame = RenderFrame();
  ASSERT_TRUE(frame);
  EXPECT_TRUE(rendertest::MatchesGolden(*frame, "hud_font_cjk", 24, 40));
}

TEST_F(GoldenTest, CubeThroughPerspectiveCamera) {
  camera->node()->SetPosition({0, 1.6f, -3.2f});
  camera->node()->SetRotation(Quat::Euler(22, 0, 0));
  camera->backgroundColor = {140, 170, 210, 255};

  auto ground = std::make_shared<Material>("Unlit/Color");
  ground->SetColor({0.35f, 0.55f, 0.3f, 1});
  Node* floor = Node::Create("Ground");
  floor->SetPosition({0, -0.5f, 0});
  // The quad stands upright by default; a quarter turn about x lays it flat.
  floor->SetRotation(Quat::Euler(90, 0, 0));
  floor->SetLocalScale({6, 6, 1});
  auto* fr = floor->AddComponent<MeshRenderer>();
  fr->mesh = Mesh::CreateQuad();
  fr->material = ground;

  auto cube = Mesh::CreateCube();
  // Faces +x, -x, +y, -y, +z, -z in shades of orange so edges read.
  const Rgba32 shades[6] = {{200, 110, 40, 255}, {200, 110, 40, 255}, {255, 190, 110, 255},
                            {120, 60, 20, 255},  {160, 80, 30, 255},  {235, 140, 60, 255}};
  // The cube has four vertices per face, stored face by face, so i / 4 is the face: vertex 9
  // belongs to face 2, the light top.
  for (size_t i = 0; i < cube->colors.size(); ++i) cube->colors[i] = shades[i / 4];
  Node* box = Node::Create("Cube");
  box->SetRotation(Quat::Euler(0, 35, 0));
  auto* br = box->AddComponent<MeshRenderer>();
  br->mesh = cube;
  br->material = std::make_shared<Material>("Unlit/Color");

  auto frame = RenderFrame();
  ASSERT_TRUE(frame);
  Vec3 centre = camera->WorldToScreenPoint({0, 0, 0});
  Rgba32 c = frame->GetPixel(static_cast<int>(centre.x), static_cast<int>(centre.y));
  // 150 tells the cube from what could show in its place: the sky's red is 140 and the ground's
  // about 89.
  EXPECT_GT(c.r, 150) << "the cube covers its centre";
  // The camera looks 22 degrees down, which puts the horizon at about y = 90 + 63 = 153, so row
  // 175 is well inside the sky.
  EXPECT_EQ(frame->GetPixel(160, 175), (Rgba32{140, 170, 210, 255})) << "sky above the horizon";
  EXPECT_TRUE(rendertest::MatchesGolden(*frame, "cube_perspective"));
}

}  // namespace

namespace {

// Reuses the golden scene's camera and buffer, but its tests check single pixels and need no
// stored picture.
class FrameTest : public GoldenTest {};

TEST_F(FrameTest, LayersDrawInFrameOrder) {
  // Scene: a blue quad filling the view; command buffer: a red HUD quad over
  // its middle; canvas: a green rectangle over the red quad's right half.
  Node* wall = Node::Create("Wall");
  // At depth 10 the view is only about 20.5 by 11.5 units, so the wall runs past its edges.
  wall->SetLocalScale({40, 40, 1});
  auto* mr = wall->AddComponent<MeshRenderer>();
  mr->mesh = Mesh::CreateQuad();
  mr->material = std::make_shared<Material>("Unlit/Color");
  mr->material->SetColor({0, 0, 1, 1});
  auto hud = std::make_shared<Mesh>();
  // The anchor projects to (160, 90), so the red quad covers x from 120 to 200 and y from 70 to
  // 110.
  AddQuad(*hud, {0, 0, 0}, {-40, -20}, 80, 40, {0, 0}, {1, 1}, {255, 0, 0, 255});
  buffer->DrawMesh(hud, Matrix4x4::Identity(), std::make_shared<Material>("Unlit/HUDSprite"));
  FrameRenderer::Current()->canvasHooks().Add([](RenderDevice& device) {
    const Rgba32 g{0, 255, 0, 255};
    // Given directly in pixels. Rows 70 to 110 lie evenly about the middle row 90, so the
    // rectangle is the same whether y is counted up or down.
    ScreenVertex v[4] = {{160, 70, g, 0, 0}, {200, 70, g, 0, 0}, {200, 110, g, 0, 0}, {160, 110, g, 0, 0}};
    int idx[6] = {0, 1, 2, 2, 3, 0};
    device.DrawGeometry(nullptr, v, 4, idx, 6);
  });
  auto frame = RenderFrame();
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->GetPixel(20, 20), (Rgba32{0, 0, 255, 255})) << "scene";
  EXPECT_EQ(frame->GetPixel(140, 90), (Rgba32{255, 0, 0, 255})) << "command buffer over the scene";
  // All three layers overlap at x = 180, so this pixel shows which was drawn last; x = 140 has no
  // canvas over the red.
  EXPECT_EQ(frame->GetPixel(180, 90), (Rgba32{0, 255, 0, 255})) << "canvas over the command buffer";
}

// The anchor is 10 units behind the camera but on its axis. Projected without a depth check it
// would land on the middle of the picture and show a red quad there.
TEST_F(FrameTest, HudQuadBehindTheCameraDrawsNothing) {
  auto hud = std::make_shared<Mesh>();
  AddQuad(*hud, {0, 0, -20}, {-40, -20}, 80, 40, {0, 0}, {1, 1}, {255, 0, 0, 255});
  buffer->DrawMesh(hud, Matrix4x4::Identity(), std::make_shared<Material>("Unlit/HUDSprite"));
  auto frame = RenderFrame();
  // ASSERT stops at the first wrong pixel; EXPECT could report up to 57600 of them.
  for (const Rgba32& p : frame->GetPixels()) ASSERT_EQ(p, (Rgba32{30, 34, 44, 255}));
}

// The floor stretches far in front of and behind the camera, so its triangles cross the camera's
// plane. Dropping them for having a corner behind would lose the ground in view; they have to be
// cut.
TEST_F(FrameTest, GroundReachingBehindTheCameraIsClippedNotDropped) {
  camera->node()->SetPosition({0, 1, 0});
  camera->node()->SetRotation(Quat::Euler(10, 0, 0));
  Node* floor = Node::Create("Ground");
  floor->SetRotation(Quat::Euler(90, 0, 0));
  floor->SetLocalScale({200, 200, 1});
  auto* fr = floor->AddComponent<MeshRenderer>();
  fr->mesh = Mesh::CreateQuad();
  fr->material = std::make_shared<Material>("Unlit/Color");
  fr->material->SetColor({0, 1, 0, 1});
  auto frame = RenderFrame();
  // This ray points about 39 degrees below the horizon and meets the ground some 1.2 units ahead,
  // close to where the floor is cut.
  EXPECT_EQ(frame->GetPixel(160, 2), (Rgba32{0, 255, 0, 255})) << "the ground under the camera";
  // The camera looks 10 degrees down and this row is almost 30 degrees above its centre, so the
  // ray stays above the horizon.
  EXPECT_EQ(frame->GetPixel(160, 178), (Rgba32{30, 34, 44, 255})) << "the sky";
}

TEST(MeshTest, PrimitivesAndBounds) {
  auto cube = Mesh::CreateCube(2);
  // Six faces with four vertices of their own, not eight shared corners, so faces can be coloured
  // separately. Two triangles per face make 36 indices.
  EXPECT_EQ(cube->vertexCount(), 24u);
  EXPECT_EQ(cube->triangles.size(), 36u);
  EXPECT_EQ(cube->bounds().min(), (Vec3{-1, -1, -1}));
  EXPECT_EQ(cube->bounds().max(), (Vec3{1, 1, 1}));
  auto quad = Mesh::CreateQuad(4, 2);
  // Extents are half sizes: 4 by 2 gives 2 and 1, and a flat quad has no depth.
  EXPECT_EQ(quad->bounds().extents, (Vec3{2, 1, 0}));
  quad->Clear();
  EXPECT_EQ(quad->vertexCount(), 0u);
  // Clear has to reset the bounds too, not leave those of the old vertices.
  EXPECT_EQ(quad->bounds().extents, (Vec3{}));
}

}  // namespace
