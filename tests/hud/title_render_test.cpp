// The title registry and renderer: ids, the two batches, sorting, what is
// recorded and when, visibility states, pixel scales and the facade's
// answers for ids it does not know.
#include <gtest/gtest.h>

#include "engine/node.h"
#include "engine/render/camera.h"
#include "engine/render/command_buffer.h"
#include "hud/hud_mesh.h"
#include "hud/hud_setting.h"
#include "hud/hud_system.h"
#include "hud/hud_title_render.h"
#include "hud/hud_vertex.h"
#include "hud_fixture.h"

namespace {

using hudtest::HudTest;
using Render = HUDTitleInfo::HUDTitleRender;

class TitleRenderTest : public HudTest {
 protected:
  Render& renderer() { return Render::Instance(); }
  // A title with a bar (hud atlas), a name (font) and an icon (icons atlas).
  int32_t Rich(engine::Node* node, bool main = false) {
    const int32_t id = main ? HUDSystem::CreateMainTitle(node, 0) : HUDSystem::CreateTitle(node, 0);
    HUDSystem::PushProgressBarIntoTitle(id, 44, 12, "bar_bg", 40, 8, "bar_red", Plain(), true);
    HUDSystem::PushTextIntoTitle(id, node->name(), Plain(), true);
    HUDSystem::PushIconIntoTitle(id, "icon_star", Plain(), true);
    return id;
  }
  size_t Draws() const {
    const auto& buffers = camera->GetCommandBuffers(engine::CameraEvent::AfterImageEffects);
    return buffers.empty() ? 0 : buffers.front()->sizeInCommands();
  }
  static std::vector<int64_t> Rebuilds(const HUDRender& r) {
    std::vector<int64_t> out;
    for (int32_t i = 0; i < r.m_MeshList.size; ++i) out.push_back(r.m_MeshList[i]->rebuildCount());
    return out;
  }
  std::vector<int32_t> OrderOf(const HUDTitleInfo::HUDTitleBatcher& b) {
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < b.m_ValidTitles.size; ++i)
      if (b.m_ValidTitles[i]) ids.push_back(b.m_ValidTitles[i]->m_nTitleID);
    return ids;
  }
  // Seconds of the player's clock.
  void Run(float seconds) { Step(static_cast<int>(seconds * 60 + 0.5f)); }
};

TEST_F(TitleRenderTest, IdsCountFromOneAndAreNeverReused) {
  const int32_t a = HUDSystem::CreateTitle(Character("a", {}), 0);
  const int32_t b = HUDSystem::CreateTitle(Character("b", {}), 0);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  HUDSystem::DestroyTitle(a);
  HUDSystem::DestroyTitle(a);  // the second release does nothing
  HUDSystem::DestroyTitle(7);
  EXPECT_EQ(HUDSystem::CreateTitle(Character("c", {}), 0), 3);
  EXPECT_EQ(renderer().titleCount(), 2u);
}

TEST_F(TitleRenderTest, TheMainTitleStartsStaticAndOthersDynamic) {
  const int32_t hero = HUDSystem::CreateMainTitle(Character("hero", {}), 0);
  const int32_t other = HUDSystem::CreateTitle(Character("other", {}), 0);
  EXPECT_EQ(Title(hero)->m_pBatcher, &renderer().m_StaticBatcher);
  EXPECT_EQ(Title(other)->m_pBatcher, &renderer().m_DynamicBatcher);
}

TEST_F(TitleRenderTest, BatchesSortFarToNearWithTheMainTitleLast) {
  // Distances from the camera (z = -6.5): 5, 20 and 12.
  const int32_t near = Rich(Character("near", {0, 0, -1.5f}));
  const int32_t far = Rich(Character("far", {0, 0, 13.5f}));
  const int32_t mid = Rich(Character("mid", {0, 0, 5.5f}));
  const int32_t hero = Rich(Character("hero", {0, 0, 30}), true);
  Step(2);
  EXPECT_EQ(OrderOf(renderer().m_DynamicBatcher), (std::vector<int32_t>{far, mid, near}));
  // Still titles move to the static batch at a switch check, where the main title stays last.
  Run(5);
  EXPECT_TRUE(OrderOf(renderer().m_DynamicBatcher).empty());
  EXPECT_EQ(OrderOf(renderer().m_StaticBatcher), (std::vector<int32_t>{far, mid, near, hero}));
}

TEST_F(TitleRenderTest, PassingCharactersAreSortedAgainAndTheirMeshesRefilled) {
  engine::Node* a = Character("a", {-1, 0, 2});
  engine::Node* b = Character("b", {1, 0, 8});
  const int32_t ta = Rich(a), tb = Rich(b);
  Step(2);
  ASSERT_EQ(OrderOf(renderer().m_DynamicBatcher), (std::vector<int32_t>{tb, ta}));
  // a walks away past b, b walks nearer.
  for (int i = 0; i < 30; ++i) {
    a->SetPosition({-1, 0, 2 + i * 0.4f});
    b->SetPosition({1, 0, 8 - i * 0.2f});
    Step(1);
  }
  EXPECT_EQ(OrderOf(renderer().m_DynamicBatcher), (std::vector<int32_t>{ta, tb}));
  // Within the font mesh the nearer title's glyphs come last (drawn over).
  HUDRender& r = renderer().m_DynamicBatcher.m_MeshRender;
  ASSERT_NE(r.m_curFontMesh, nullptr);
  const HUDMesh& font = *r.m_curFontMesh;
  const HUDVertex* lastGlyph = font.m_SpriteVertex[font.SpriteNumb() - 1];
  EXPECT_EQ(lastGlyph->WorldPos.x, Title(tb)->m_vPos.x);
}

TEST_F(TitleRenderTest, OneDrawPerMeshInUsePerBatchWithTextLast) {
  Rich(Character("a", {-1, 0, 0}));
  Rich(Character("b", {1, 0, 0}));
  Step(2);
  // One batch: the bar atlas, the icon atlas and the font.
  ASSERT_EQ(Draws(), 3u);
  const auto& draws = camera->GetCommandBuffers(engine::CameraEvent::AfterImageEffects).front()->draws();
  EXPECT_EQ(draws.back().mesh, renderer().m_DynamicBatcher.m_MeshRender.m_MeshFont->m_Mesh);
  Rich(Character("hero", {0, 0, 1}), true);
  Step(2);
  EXPECT_EQ(Draws(), 6u);  // and as many again for the static batch
}

TEST_F(TitleRenderTest, MovingTitlesLeaveTheStaticMeshesAndTheRecordingAlone) {
  Rich(Character("still", {-1, 0, 0}));
  engine::Node* walker = Character("walker", {1, 0, 0});
  Rich(walker);
  // Both stand still past a switch check: both become static.
  Run(3.5f);
  ASSERT_EQ(OrderOf(renderer().m_StaticBatcher).size(), 2u);
  // The walker sets off: at the next check it returns to the dynamic batch.
  for (int i = 0; i < 180; ++i) {
    walker->SetPosition({1, 0, 0.02f * i});
    Step(1);
  }
  ASSERT_EQ(OrderOf(renderer().m_DynamicBatcher).size(), 1u);
  const std::vector<int64_t> staticBefore = Rebuilds(renderer().m_StaticBatcher.m_MeshRender);
  const std::vector<int64_t> dynamicBefore = Rebuilds(renderer().m_DynamicBatcher.m_MeshRender);
  const int64_t recordings = renderer().recordCount();
  for (int i = 0; i < 60; ++i) {
    walker->SetPosition({1, 0, 3.6f + 0.02f * i});
    Step(1);
  }
  EXPECT_EQ(Rebuilds(renderer().m_StaticBatcher.m_MeshRender), staticBefore);
  const std::vector<int64_t> dynamicAfter = Rebuilds(renderer().m_DynamicBatcher.m_MeshRender);
  for (size_t i = 0; i < dynamicBefore.size(); ++i) EXPECT_GE(dynamicAfter[i] - dynamicBefore[i], 60);
  EXPECT_EQ(renderer().recordCount(), recordings);
}

TEST_F(TitleRenderTest, RecordingFollowsTheCameraAndTheVisibilityStates) {
  const int32_t id = Rich(Character("a", {0, 0, 0}));
  Step(2);
  const size_t all = Draws();
  ASSERT_EQ(all, 3u);
  int64_t n = renderer().recordCount();
  Step(5);
  EXPECT_EQ(renderer().recordCount(), n);  // nothing changed
  // Hidden titles: nothing drawn; shown again, drawn again.
  renderer().ShowAllTitle(false);
  Step(1);
  EXPECT_EQ(Draws(), 0u);
  renderer().ShowAllTitle(true);
  Step(1);
  EXPECT_EQ(Draws(), all);
  // One title hidden and shown: its meshes empty, then fill again.
  HUDSystem::SwitchTitle(id, false);
  Step(1);
  EXPECT_EQ(Draws(), 0u);
  HUDSystem::SwitchTitle(id, true);
  Step(1);
  EXPECT_EQ(Draws(), all);
  // A full-screen UI suppresses everything until it closes.
  renderer().OnOpenUI();
  Step(3);
  EXPECT_EQ(Draws(), 0u);
  renderer().OnCloseUI();
  Step(1);
  EXPECT_EQ(Draws(), all);
  // Another camera object records again and carries the buffer.
  n = renderer().recordCount();
  engine::Node* eye2 = engine::Node::Create("Eye2");
  eye2->SetPosition({0, 0, -6.5f});
  eye2->SetTag("MainCamera");
  auto* second = eye2->AddComponent<engine::Camera>();
  camera->node()->Destroy();
  HUDMesh::s_mainCamera = nullptr;
  Step(2);
  EXPECT_GT(renderer().recordCount(), n);
  EXPECT_EQ(second->commandBufferCount(), 1);
}

TEST_F(TitleRenderTest, AScreenFadeHidesTitlesForItsLengthAndASecond) {
  Rich(Character("a", {0, 0, 0}));
  Step(2);
  renderer().OnStartScreenDark(2);
  Run(2.9f);
  EXPECT_EQ(Draws(), 0u);
  Run(0.3f);
  EXPECT_EQ(Draws(), 3u);
  renderer().OnStartScreenDark(10);
  Step(2);
  EXPECT_EQ(Draws(), 0u);
  renderer().OnEndScreenDark();
  Step(2);
  EXPECT_EQ(Draws(), 3u);
}

TEST_F(TitleRenderTest, TitlesOfDestroyedCharactersGoAtTheNextSwitchCheck) {
  engine::Node* gone = Character("gone", {0, 0, 0});
  const int32_t id = Rich(gone);
  Step(2);
  gone->Destroy();
  Step(1);
  EXPECT_NE(Title(id), nullptr);  // it keeps its last place until the check
  Run(2.5f);
  EXPECT_EQ(Title(id), nullptr);
  EXPECT_FALSE(HUDSystem::PushTextIntoTitle(id, "x", Plain(), true));
}

TEST_F(TitleRenderTest, AnInconsistentEntryIsReportedAndKept) {
  const int32_t id = HUDSystem::CreateTitle(Character("a", {}), 0);
  Title(id)->m_nTitleID = id + 100;
  HUDSystem::DestroyTitle(id);
  EXPECT_TRUE(log.Contains("非法释放头顶"));
  EXPECT_NE(Title(id), nullptr);
  Title(id)->m_nTitleID = id;
}

TEST_F(TitleRenderTest, FacadeAnswersForUnknownIds) {
  const int32_t unknown = 42;
  EXPECT_FALSE(HUDSystem::PushTextIntoTitle(unknown, "x", Plain(), true));
  EXPECT_FALSE(HUDSystem::PushIconIntoTitle(unknown, "icon_star", Plain(), false));
  EXPECT_EQ(HUDSystem::PushProgressBarIntoTitle(unknown, 44, 12, "bar_bg", 40, 8, "bar_red", Plain(), true), -1);
  EXPECT_FALSE(HUDSystem::SetBarProgress(unknown, 0, 1));
  HUDSystem::SwitchTitle(unknown, false);
  HUDSystem::DestroyTitle(unknown);
  EXPECT_EQ(renderer().titleCount(), 0u);
}

TEST_F(TitleRenderTest, FacadeLinesAndBarIndices) {
  const int32_t id = HUDSystem::CreateTitle(Character("a", {}), 0);
  ASSERT_TRUE(HUDSystem::PushTextIntoTitle(id, "name", Plain(), true));
  const int32_t bar = HUDSystem::PushProgressBarIntoTitle(id, 44, 12, "bar_bg", 40, 8, "bar_red", Plain(), true);
  EXPECT_EQ(bar, 1);
  EXPECT_TRUE(HUDSystem::SetBarProgress(id, bar, 0.5f));
  HUDTitleInfo& t = *Title(id);
  const int32_t start = t.m_TitleLine[1].m_nStart + 1;
  float filled = 0;
  for (int col = 0; col < 3; ++col) filled += t.m_aSprite[start + col]->vecRU.x - t.m_aSprite[start + col]->vecLU.x;
  EXPECT_FLOAT_EQ(filled, 20);
  // A text pushed without a new line joins the icon's line; the line's size is the icon's.
  ASSERT_TRUE(HUDSystem::PushTextIntoTitle(id, "side", Plain(HUDAlignType::align_left), false));
  ASSERT_TRUE(HUDSystem::PushIconIntoTitle(id, "icon_crown", Plain(), true));
  EXPECT_EQ(t.m_nLines, 3);
  EXPECT_EQ(t.m_TitleLine[2].m_nLine, 2);
  EXPECT_EQ(t.m_TitleLine[3].m_nLine, 2);
  EXPECT_FLOAT_EQ(t.m_fCurLineWidth, 24);
  EXPECT_FLOAT_EQ(t.m_fCurLineHeight, 18);
}

struct ScaleCase {
  int width, height;
  float scale;
};

class PixelScaleTest : public HudTest, public ::testing::WithParamInterface<ScaleCase> {
 protected:
  PixelScaleTest() : HudTest({GetParam().width, GetParam().height}) { HUDMesh::s_fCameraScale = 0.8f; }
};

TEST_P(PixelScaleTest, ScreensScaleTheHudByTheirLargerRatio) {
  HUDSystem::CreateTitle(Character("a", {}), 0);
  Step(2);
  EXPECT_FLOAT_EQ(HUDMesh::s_fCameraScaleX, GetParam().scale);
  EXPECT_FLOAT_EQ(HUDMesh::s_fCameraScaleY, GetParam().scale);
}

INSTANTIATE_TEST_SUITE_P(Screens, PixelScaleTest,
                         ::testing::Values(ScaleCase{1280, 720, 0.8f}, ScaleCase{1920, 1080, 1.2f},
                                           ScaleCase{2340, 1080, 1.4625f}, ScaleCase{640, 720, 0.8f}));

}  // namespace
