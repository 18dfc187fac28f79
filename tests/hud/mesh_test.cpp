// Quads, meshes and render batches: the pool, the capacity rules of a
// rebuild, mesh retirement and reuse, the draw order, camera lookup and the
// platform's material settings.
#include <gtest/gtest.h>

#include "atlas/c_atlas_mng.h"
#include "engine/node.h"
#include "engine/render/camera.h"
#include "engine/render/command_buffer.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "hud/hud_mesh.h"
#include "hud/hud_render.h"
#include "hud/hud_vertex.h"
#include "hud_fixture.h"

namespace {

using hudtest::HudTest;

// Supplies sprite quads and remembers those it hands out. Quads come from a static pool that
// outlives the test, so the destructor gives them back; it runs before the base fixture disposes
// of the HUD. A test that queries a quad directly must add it to taken or release it itself.
class MeshTest : public HudTest {
 protected:
  int32_t Sprite(const std::string& name) { return CAtlasMng::instance()->SpriteNameToID(name); }
  int32_t AtlasOf(const std::string& name) { return CAtlasMng::instance()->GetSpriteAtlasID(name); }
  // A sprite quad of `name` at a distinct offset.
  HUDVertex* Quad(const std::string& name, float x = 0) {
    HUDVertex* q = HUDVertex::QueryVertex();
    // The sprite ID has to be set before InitSprite, which looks up the atlas and size from it.
    q->SpriteID = Sprite(name);
    q->InitSprite(0, 0);
    q->Offset = {x, 0};
    q->Move = {0, 0};
    q->WorldPos = {x, 0, 0};
    taken.push_back(q);
    return q;
  }
  ~MeshTest() override {
    for (HUDVertex* q : taken) HUDVertex::ReleaseVertex(q);
  }
  std::vector<HUDVertex*> taken;
};

TEST_F(MeshTest, PoolGivesNewNumbersAndReusesReleasedQuadsWithTheirs) {
  // Empty the free list, so the next quad is a new one with the next number.
  std::vector<HUDVertex*> drained;
  while (HUDVertex::s_nInvalidCount > 0) drained.push_back(HUDVertex::QueryVertex());
  const int32_t last = HUDVertex::s_nVertexID;
  HUDVertex* fresh = HUDVertex::QueryVertex();
  // With the free list empty, the query must create a quad, and its number is one above the
  // counter's last value. The comparison is relative because earlier tests in the process may have
  // created quads already.
  EXPECT_EQ(fresh->ID(), last + 1);
  EXPECT_GE(fresh->ID(), 1);
  HUDVertex::ReleaseVertex(fresh);
  HUDVertex* again = HUDVertex::QueryVertex();
  // The quad just released is the single free one, so the next query has to return it. Its number
  // stays the same and the counter does not advance.
  EXPECT_EQ(again, fresh);
  EXPECT_EQ(again->ID(), last + 1);
  EXPECT_EQ(HUDVertex::s_nVertexID, last + 1);
  HUDVertex::ReleaseVertex(nullptr);  // nothing happens
  drained.push_back(again);
  // Returns the quads that were held back to keep the free list empty, including the one under
  // test.
  for (HUDVertex* q : drained) HUDVertex::ReleaseVertex(q);
}

TEST_F(MeshTest, RebuildKeepsCapacityAndCollapsesSpareSlots) {
  HUDMesh mesh;
  mesh.SetAtlasID(AtlasOf("icon_star"));
  std::vector<HUDVertex*> quads;
  // Each quad gets its own offset, so a spare slot that kept an old quad's corners would differ
  // from the last written vertex.
  for (int i = 0; i < 11; ++i) quads.push_back(Quad("icon_star", static_cast<float>(10 * i)));
  struct Step {
    int quads;
    int vertices;         // the mesh's vertex count (the capacity)
    bool reindexed;       // the index list was rebuilt
  };
  // Ten quads need 40 vertices. Dropping to 3 and rising to 7 stay within that capacity and leave
  // the index list alone; the eleventh quad exceeds it, so the mesh grows to 44 vertices.
  const Step steps[] = {{10, 40, true}, {3, 40, false}, {7, 40, false}, {11, 44, true}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.quads);
    mesh.FastClearVertex();
    for (int i = 0; i < s.quads; ++i) mesh.PushHUDVertex(quads[static_cast<size_t>(i)]);
    // Noted before the update, so that an unchanged address and size afterwards show that the
    // index buffer was left in place.
    const int32_t* indicesBefore = mesh.mIndices.buffer.data();
    const size_t indexCountBefore = mesh.mIndices.buffer.size();
    mesh.UpdateLogic();
    ASSERT_NE(mesh.m_Mesh, nullptr);
    EXPECT_EQ(static_cast<int>(mesh.m_Mesh->vertexCount()), s.vertices);
    // Each quad takes four vertices and six indices, so 40 vertices go with 60 indices. The count
    // follows the capacity, not the number of quads pushed.
    EXPECT_EQ(static_cast<int>(mesh.m_Mesh->triangles.size()), s.vertices / 4 * 6);
    EXPECT_EQ(mesh.OldSpriteNumb(), s.quads);
    if (!s.reindexed) {
      EXPECT_EQ(mesh.mIndices.buffer.data(), indicesBefore);
      EXPECT_EQ(mesh.mIndices.buffer.size(), indexCountBefore);
    }
    // Spare slots repeat the last written vertex, so they draw nothing.
    const size_t lastWritten = static_cast<size_t>(s.quads * 4 - 1);
    for (size_t v = lastWritten + 1; v < mesh.m_Mesh->vertexCount(); ++v) {
      EXPECT_EQ(mesh.m_Mesh->uv2[v], mesh.m_Mesh->uv2[lastWritten]);
      EXPECT_EQ(mesh.m_Mesh->vertices[v], mesh.m_Mesh->vertices[lastWritten]);
    }
  }
  // Slot 10 starts at index 10 * 6 = 60, and its first vertex is 10 * 4 = 40.
  EXPECT_EQ(mesh.m_Mesh->triangles[60], 40);  // the new slot's first triangle
  mesh.Release();
}

TEST_F(MeshTest, OffsetsScaleByCameraAndQuadScaleThenMove) {
  HUDMesh mesh;
  mesh.SetAtlasID(AtlasOf("icon_star"));
  HUDVertex* q = Quad("icon_star", 5);
  q->Scale = 2;
  q->Move = {1, -1};
  // These scales are static and are read when the mesh is updated, so they are set before
  // UpdateLogic. Different values for x and y reveal a mix-up of the axes.
  HUDMesh::s_fCameraScaleX = 0.5f;
  HUDMesh::s_fCameraScaleY = 0.25f;
  mesh.PushHUDVertex(q);
  mesh.UpdateLogic();
  // Corner RU (width, 0) of a 20 x 20 sprite at offset (5, 0).
  EXPECT_EQ(mesh.m_Mesh->uv2[0], (engine::Vec2{(20 + 5) * 0.5f * 2 + 1, 0 * 0.25f * 2 - 1}));
  EXPECT_EQ(mesh.m_Mesh->uv2[1], (engine::Vec2{(20 + 5) * 0.5f * 2 + 1, 20 * 0.25f * 2 - 1}));
  EXPECT_EQ(mesh.m_Mesh->colors[0], (engine::Rgba32{255, 255, 255, 255}));
  mesh.Release();
}

TEST_F(MeshTest, ErasingFindsTheQuadBySlotOrBySearchAndTwiceChangesNothing) {
  HUDMesh mesh;
  mesh.SetAtlasID(AtlasOf("icon_star"));
  HUDVertex* a = Quad("icon_star", 0);
  HUDVertex* b = Quad("icon_star", 10);
  HUDVertex* c = Quad("icon_star", 20);
  for (HUDVertex* q : {a, b, c}) mesh.PushHUDVertex(q);
  mesh.UpdateLogic();
  // The quad really sits in slot 1, while slot 0 holds a. The hint must be checked against the
  // quad stored there, since trusting it would remove a instead.
  b->m_hudVertexIndex = 0;  // a stale hint: found by searching
  mesh.EraseHUDVertex(b);
  EXPECT_TRUE(mesh.IsDirty());
  // The update also takes down the dirty flag. Without it, the check after the second erase could
  // not show that erasing an absent quad changes nothing.
  mesh.UpdateLogic();
  EXPECT_EQ(mesh.SpriteNumb(), 2);
  EXPECT_EQ(mesh.m_SpriteVertex[0], a);
  EXPECT_EQ(mesh.m_SpriteVertex[1], c);
  // Closing the gap moves c from slot 2 to slot 1, and its stored index has to follow so that
  // later erasing finds it directly.
  EXPECT_EQ(c->m_hudVertexIndex, 1);
  mesh.EraseHUDVertex(b);
  EXPECT_FALSE(mesh.IsDirty());
  EXPECT_EQ(mesh.SpriteNumb(), 2);
  mesh.Release();
}

TEST_F(MeshTest, EmptyMeshRetiresWithItsAtlasReferenceAndIsReused) {
  HUDRender render;
  const int32_t atlas = AtlasOf("icon_star");
  UITexAtlas* record = CAtlasMng::instance()->GetAtlasByID(atlas);
  // Other users may already hold this atlas, so the count is compared with this starting value
  // throughout rather than with zero.
  const int32_t users = record->m_nRef;
  HUDMesh* mesh = render.QueryMesh(atlas);
  EXPECT_EQ(record->m_nRef, users + 1);
  HUDVertex* q = Quad("icon_star");
  mesh->PushHUDVertex(q);
  // The test keeps the link from quad to mesh itself, setting it after the push and clearing it
  // after the erase.
  q->hudMesh = mesh;
  render.FillMesh();
  EXPECT_EQ(render.m_ValidList.size, 1);
  mesh->EraseHUDVertex(q);
  q->hudMesh = nullptr;
  // Lowered by hand, so that finding the flag raised below proves that retiring the mesh raised
  // it.
  render.m_bMeshDirty = false;
  render.FillMesh();
  EXPECT_EQ(render.m_ValidList.size, 0);
  EXPECT_TRUE(render.m_bMeshDirty);
  EXPECT_EQ(record->m_nRef, users);
  // Asking for the same atlas brings the retired mesh back and takes the atlas reference again.
  // The list of meshes still holds one, so no second mesh was made.
  EXPECT_EQ(render.QueryMesh(atlas), mesh);
  EXPECT_EQ(render.m_MeshList.size, 1);
  EXPECT_EQ(record->m_nRef, users + 1);
  render.Release();
  EXPECT_EQ(record->m_nRef, users);
}

TEST_F(MeshTest, RecordingDrawsSpriteMeshesThenTheFontMeshWhateverTheirOrder) {
  HUDRender render;
  HUDVertex* glyph = HUDVertex::QueryVertex();
  taken.push_back(glyph);
  // A made-up glyph of 8 by 8 is enough here, because the test looks at the order of the draws and
  // not at pixels.
  engine::CharacterInfo info;
  info.maxX = info.maxY = info.advance = 8;
  glyph->InitChar(info);
  // The font mesh comes into use first.
  render.FontMesh()->PushHUDVertex(glyph);
  render.QueryMesh(AtlasOf("icon_star"))->PushHUDVertex(Quad("icon_star"));
  render.QueryMesh(AtlasOf("bar_red"))->PushHUDVertex(Quad("bar_red"));
  // Sprites of one atlas share a mesh. If both came from the same atlas, there would be two draws
  // and the count of three below would fail for an unrelated reason.
  ASSERT_NE(AtlasOf("icon_star"), AtlasOf("bar_red"));
  render.FillMesh();
  engine::CommandBuffer buffer;
  render.RenderTo(buffer);
  ASSERT_EQ(buffer.sizeInCommands(), 3u);
  EXPECT_EQ(buffer.draws()[2].mesh, render.m_MeshFont->m_Mesh);
  EXPECT_EQ(buffer.draws()[2].material->shaderName(), "Unlit/HUDFont");
  EXPECT_EQ(buffer.draws()[0].material->shaderName(), "Unlit/HUDSprite");
  EXPECT_FALSE(render.m_bMeshDirty);
  render.Release();
}

TEST_F(MeshTest, TheCameraIsLookedUpOnlyInGameAndOnlyWhenTagged) {
  // Leaves the game first so that the test starts from a known state, whatever the fixture's setup
  // did.
  HUDMesh::OnLeaveGame();
  EXPECT_EQ(HUDMesh::GetHUDMainCamera(), nullptr);  // a main camera exists, but the game was not entered
  HUDMesh::OnEnterGame();
  EXPECT_EQ(HUDMesh::GetHUDMainCamera(), camera);
  HUDMesh::OnLeaveGame();
  // The tag changes between leaving and entering again, so the result below belongs to the new
  // visit and not to the camera found before.
  camera->node()->SetTag("Untagged");
  HUDMesh::OnEnterGame();
  EXPECT_EQ(HUDMesh::GetHUDMainCamera(), nullptr);
}

TEST_F(MeshTest, UnknownSpritesShowTheDefaultSpriteInAMeshOfTheirOwn) {
  HUDVertex* q = HUDVertex::QueryVertex();
  taken.push_back(q);
  q->SpriteID = 99999;
  q->InitSprite(0, 0);
  EXPECT_EQ(q->AtlasID, -1);  // never a glyph's 0: it is batched apart
  EXPECT_EQ(q->width, 1);
  HUDRender render;
  // QueryMesh accepts the atlas ID -1 and returns a usable mesh. Its material simply has no main
  // texture, and filling it must still work.
  HUDMesh* mesh = render.QueryMesh(q->AtlasID);
  mesh->PushHUDVertex(q);
  render.FillMesh();
  EXPECT_FALSE(mesh->m_mat->HasTexture("_MainTex"));
  render.Release();
}

TEST_F(MeshTest, TextureCoordinatesOfPixelRectanglesAndGlyphWidths) {
  // The rectangle is x, y, width, height in pixels, with y counted from the top. Horizontally 16 /
  // 64 = 0.25 and 48 / 64 = 0.75; vertically the axis flips, so pixel rows 8 to 16 become 0.5 to
  // 0.75.
  const engine::RectF uv = HUDVertex::ConvertToTexCoords({16, 8, 32, 8}, 64, 32);
  EXPECT_FLOAT_EQ(uv.xMin(), 0.25f);
  EXPECT_FLOAT_EQ(uv.xMax(), 0.75f);
  EXPECT_FLOAT_EQ(uv.yMin(), 1 - 16.0f / 32);
  EXPECT_FLOAT_EQ(uv.yMax(), 1 - 8.0f / 32);
  // A texture width of 0 returns the rectangle unchanged instead of dividing by zero.
  EXPECT_EQ(HUDVertex::ConvertToTexCoords({1, 2, 3, 4}, 0, 32), (engine::RectF{1, 2, 3, 4}));
  struct Glyph {
    int advance, minX, maxX, width;
  };
  // An advance of 9 beyond maxX 8 is used as the width. When the advance is 6, short of maxX, the
  // glyph's extent decides: 9 with minX 1, and 10 with minX -2, where the part left of the origin
  // counts too.
  for (const Glyph g : {Glyph{9, 0, 8, 9}, Glyph{6, 1, 8, 9}, Glyph{6, -2, 8, 10}}) {
    engine::CharacterInfo info;
    info.advance = g.advance;
    info.minX = g.minX;
    info.maxX = g.maxX;
    EXPECT_EQ(HUDVertex::GetCharWidth(info), g.width) << g.advance << " " << g.minX << " " << g.maxX;
  }
}

// Holds a platform and the material settings expected on it: whether the alpha keyword is on, and
// the sign of the vertical direction.
struct PlatformCase {
  engine::RuntimePlatform platform;
  bool mainAlpha;
  float reverseY;
};

class MeshPlatformTest : public HudTest, public ::testing::WithParamInterface<PlatformCase> {
 protected:
  // The parameter is already available while the fixture is being constructed, which lets the
  // platform reach the player before any material is created.
  MeshPlatformTest() : HudTest({320, 180, GetParam().platform}) {}
};

TEST_P(MeshPlatformTest, MaterialsFollowThePlatform) {
  HUDMesh mesh;
  mesh.SetAtlasID(CAtlasMng::instance()->GetSpriteAtlasID("icon_star"));
  EXPECT_EQ(mesh.m_mat->IsKeywordEnabled("MAIN_ALPHA_ON"), GetParam().mainAlpha);
  EXPECT_EQ(mesh.m_mat->GetFloat("_ReverseY", 0), GetParam().reverseY);
  // Both textures are expected in each case, including the editor, where the alpha keyword is off.
  // The keyword alone tells the cases apart, not the presence of the alpha texture.
  EXPECT_TRUE(mesh.m_mat->HasTexture("_MainTex"));
  EXPECT_TRUE(mesh.m_mat->HasTexture("_MainAlpha"));
  mesh.Release();
}

// The editor is the one case without the alpha keyword, and iOS the one with a reversed y. A new
// platform needs a row with both values.
INSTANTIATE_TEST_SUITE_P(Platforms, MeshPlatformTest,
                         ::testing::Values(PlatformCase{engine::RuntimePlatform::Desktop, true, 1},
                                           PlatformCase{engine::RuntimePlatform::Editor, false, 1},
                                           PlatformCase{engine::RuntimePlatform::IOS, true, -1},
                                           PlatformCase{engine::RuntimePlatform::Android, true, 1}));

}  // namespace
