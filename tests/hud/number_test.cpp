// Floating numbers: the row of sprites, its alignment, the animation's life,
// unconfigured types, suppression and the renderer's own command buffer.
#include "hud/hud_number_render.h"

#include <gtest/gtest.h>

#include "atlas/c_atlas_mng.h"
#include "engine/late_frame.h"
#include "engine/node.h"
#include "engine/render/camera.h"
#include "engine/render/command_buffer.h"
#include "engine/render/texture.h"
#include "hud/hud_mesh.h"
#include "hud/hud_system.h"
#include "hud/hud_vertex.h"
#include "hud_fixture.h"

namespace {

using hudtest::HudTest;

constexpr int32_t kHurt = static_cast<int32_t>(HUDNumberRenderType::HUD_SHOW_HP_HURT);
constexpr int32_t kCrit = static_cast<int32_t>(HUDNumberRenderType::HUD_SHOW_CT_ATTACK);
constexpr int32_t kHeal = static_cast<int32_t>(HUDNumberRenderType::HUD_SHOW_RECOVER_HP);
constexpr int32_t kExp = static_cast<int32_t>(HUDNumberRenderType::HUD_SHOW_EXP_ADD);
constexpr int32_t kMoney = static_cast<int32_t>(HUDNumberRenderType::HUD_SHOW_MONEY_ADD);

class NumberTest : public HudTest {
 protected:
  NumberTest() { target = Character("target", {0, -1, 0}); }
  HUDNumberRender& numbers() { return HUDNumberRender::Instance(); }
  // The sprite names of the newest number's row, and the left edges of its quads.
  std::vector<std::string> Row() {
    std::vector<std::string> names;
    const HUDNumberEntry* e = numbers().m_ValidList;
    for (int32_t i = 0; e && i < e->m_aSprite.size; ++i)
      names.push_back(CAtlasMng::instance()->GetSpriteByID(e->m_aSprite[i]->SpriteID)->name);
    return names;
  }
  engine::Node* target;
};

TEST_F(NumberTest, RowsHoldHeadSignAndDigits) {
  struct Case {
    int32_t type;
    bool hasNumber;
    int64_t number;
    bool head, plus, minus;
    std::vector<std::string> row;
  };
  const Case cases[] = {
      {kHurt, true, 0, false, false, false, {"num_r0"}},
      {kHurt, true, -305, false, false, false, {"num_r-", "num_r3", "num_r0", "num_r5"}},
      {kHeal, true, 120, false, true, false, {"num_g+", "num_g1", "num_g2", "num_g0"}},
      {kHeal, true, 7, false, false, true, {"num_g-", "num_g7"}},
      {kCrit, true, 42, true, false, false, {"num_crit", "num_r4", "num_r2"}},
      {kHurt, true, 9, true, false, false, {"num_r9"}},  // this type has no head picture
      {kHurt, false, 5, true, true, true, {}},           // no number: neither sign nor digits
  };
  for (const Case& c : cases) {
    HUDSystem::AddHudNumber(target, c.type, c.hasNumber, c.number, c.head, c.plus, c.minus);
    EXPECT_EQ(Row(), c.row) << c.number;
  }
}

TEST_F(NumberTest, TextsMapDigitsAndSkipOtherCharacters) {
  HUDSystem::AddHudNumberStr(target, kHurt, "1a2", true, false, false);
  EXPECT_EQ(Row(), (std::vector<std::string>{"num_r+", "num_r1", "num_r2"}));
  HUDSystem::AddHudNumberStr(target, kHurt, "9", false, true, true);
  EXPECT_EQ(Row(), (std::vector<std::string>{"num_r-", "num_r9"}));
}

TEST_F(NumberTest, RowsAreCentredAndShareAMiddleLine) {
  HUDSystem::AddHudNumber(target, kCrit, true, 305, true, false, false);
  const HUDNumberEntry& e = *numbers().m_ValidList;
  // A head 30 wide and 24 high, then three digits 16 x 22, one pixel apart: 81 wide.
  ASSERT_EQ(e.m_aSprite.size, 4);
  EXPECT_EQ(e.m_nWidth, 81);
  EXPECT_EQ(e.m_nHeight, 24);
  const float lefts[] = {-40.5f, -9.5f, 7.5f, 24.5f};
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(e.m_aSprite[i]->Offset.x, lefts[i]) << i;
  EXPECT_FLOAT_EQ(e.m_aSprite[0]->Offset.y, 0);
  EXPECT_FLOAT_EQ(e.m_aSprite[1]->Offset.y, 1);  // 22 high in a row 24 high
}

TEST_F(NumberTest, NumbersLiveTheirDurationThenGiveTheirQuadsBack) {
  HUDSystem::AddHudNumber(target, kHurt, true, 12, false, false, false);
  Step(1);
  ASSERT_EQ(numbers().liveCount(), 1);
  const int32_t pooled = HUDVertex::s_nInvalidCount;
  Step(60);  // 1 s: still rising
  EXPECT_EQ(numbers().liveCount(), 1);
  EXPECT_GT(numbers().m_ValidList->m_vMove.y, 40);
  Step(60);  // past the 1.8 s lifetime
  EXPECT_EQ(numbers().liveCount(), 0);
  EXPECT_EQ(HUDVertex::s_nInvalidCount, pooled + 2);
  EXPECT_TRUE(numbers().updating());
  Step(60 * 6);  // the late hook goes 5 s after the last number
  EXPECT_FALSE(numbers().updating());
}

TEST_F(NumberTest, TheUpdateRunsFiveSecondsPastTheLastNumber) {
  HUDSystem::AddHudNumber(target, kHurt, true, 12, false, false, false);
  const engine::LateFrameRegistry& late = player->lateFrame();
  ASSERT_TRUE(late.Contains(&numbers()));
  int frames = 0;
  while (numbers().liveCount() > 0 && frames < 600) {
    Step(1);
    ++frames;
  }
  ASSERT_EQ(numbers().liveCount(), 0) << "the number outlived its 1.8 s";
  // Each frame while registered is one update; at 60 frames a second the
  // renderer keeps going for 5 s after the last number, then leaves.
  int updatesAfter = 0;
  while (late.Contains(&numbers()) && updatesAfter < 1000) {
    Step(1);
    ++updatesAfter;
  }
  EXPECT_GE(updatesAfter, 299);
  EXPECT_LE(updatesAfter, 302);
  EXPECT_FALSE(numbers().updating());
  // A new number brings the update back.
  HUDSystem::AddHudNumber(target, kHurt, true, 3, false, false, false);
  EXPECT_TRUE(late.Contains(&numbers()));
}

TEST_F(NumberTest, ANumberHoldingStillRebuildsNoMesh) {
  HUDSystem::AddHudNumber(target, kHurt, true, 12, false, false, false);
  // Flat curves: from its second frame on, nothing of the number changes.
  HudAnimAttibute& anim = numbers().m_aTtribute[static_cast<size_t>(kHurt)];
  anim.AlphaCurve = engine::AnimationCurve::Constant(0, 2, 1);
  anim.ScaleCurve = engine::AnimationCurve::Constant(0, 2, 1.5f);
  anim.MoveCurve = engine::AnimationCurve::Constant(0, 2, 30);
  HUDSystem::AddHudNumber(target, kHurt, true, 45, false, false, false);
  Step(3);
  ASSERT_EQ(numbers().liveCount(), 2);
  HUDMesh* mesh = numbers().m_MeshRender.m_ValidList[0];
  const int64_t settled = mesh->rebuildCount();
  Step(40);
  EXPECT_EQ(mesh->rebuildCount(), settled);
  // Its character moving moves it again.
  target->SetPosition({0.5f, -1, 0});
  Step(1);
  EXPECT_EQ(mesh->rebuildCount(), settled + 1);
}

TEST_F(NumberTest, NumbersDrawThroughTheirOwnBuffer) {
  HUDSystem::AddHudNumber(target, kHurt, true, 12, false, false, false);
  HUDSystem::AddHudNumber(target, kHeal, true, 34, false, true, false);
  Step(2);
  ASSERT_EQ(numbers().commandBuffer()->sizeInCommands(), 1u);  // both atlases' sprites are on one page
  bool attached = false;
  for (const auto& b : camera->GetCommandBuffers(engine::CameraEvent::AfterImageEffects))
    attached = attached || b == numbers().commandBuffer();
  EXPECT_TRUE(attached);
}

TEST_F(NumberTest, UnconfiguredTypesAndSuppressedNumbersShowNothing) {
  HUDSystem::AddHudNumber(target, 99, true, 1, false, false, false);
  EXPECT_TRUE(log.Contains("错误的hud number类型:99"));
  HUDSystem::AddHudNumberStr(target, -1, "1", false, false, false);
  EXPECT_TRUE(log.Contains("错误的hud number类型:-1"));
  EXPECT_EQ(numbers().liveCount(), 0);
  numbers().OnStartScreenDark(1);
  HUDSystem::AddHudNumber(target, kHurt, true, 1, false, false, false);
  EXPECT_EQ(numbers().liveCount(), 0);  // dropped during the fade
  Step(70);
  HUDSystem::AddHudNumber(target, kHurt, true, 1, false, false, false);
  EXPECT_EQ(numbers().liveCount(), 1);  // the fade ended after exactly its length
  numbers().OnBeginMovie();
  EXPECT_EQ(numbers().liveCount(), 0);  // a cut-scene erases the live ones
  numbers().OnEndMovie();
}

TEST_F(NumberTest, NumbersOverACharacter) {
  HUDSystem::AddHudNumber(target, kCrit, true, 1280, true, false, true);
  Step(8);
  engine::Node* other = Character("other", {1.2f, -1.4f, 0});
  HUDSystem::AddHudNumber(other, kHeal, true, 75, false, true, false);
  Step(20);
  auto frame = Frame();
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(rendertest::MatchesGolden(*frame, "hud_numbers"));
}

TEST_F(NumberTest, HurtCriticalAndExperienceAlongTheirCurves) {
  HUDSystem::AddHudNumber(Character("left", {-2.9f, -1.2f, 0}), kHurt, true, -305, false, false, true);
  HUDSystem::AddHudNumber(target, kCrit, true, 1280, true, false, false);
  HUDSystem::AddHudNumber(Character("right", {2.9f, -0.8f, 0}), kExp, true, 250, false, true, false);
  // Moments of the demo's curves: popping in at 1.5 times their size, risen
  // at full size, then fading out near the end of their 1.8 s.
  struct Moment {
    int frame;  // frames after adding, at 60 a second
    const char* golden;
  };
  int at = 0;
  for (const Moment m : {Moment{4, "hud_numbers_pop"}, Moment{60, "hud_numbers_risen"}, Moment{96, "hud_numbers_fading"}}) {
    Step(m.frame - 1 - at);
    auto frame = Frame();
    at = m.frame;
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(rendertest::MatchesGolden(*frame, m.golden)) << m.golden;
  }
}

TEST_F(NumberTest, AScreenAlignedNumberKeepsItsPlaceOnScreen) {
  // The demo's money shows near the top right, wherever its character is.
  HUDSystem::AddHudNumber(target, kMoney, true, 1500, false, true, false);
  const engine::Vec2 placed = numbers().m_ValidList->m_vScreenPos;
  EXPECT_FLOAT_EQ(placed.x, (1280 - 200) * 640 / 1280.0f);
  EXPECT_FLOAT_EQ(placed.y, 880 * 360 / 1280.0f);
  target->SetPosition({1.5f, 0.5f, 0});
  Step(30);
  EXPECT_EQ(numbers().m_ValidList->m_vScreenPos.x, placed.x);
  EXPECT_EQ(numbers().m_ValidList->m_vScreenPos.y, placed.y);
  auto frame = Frame();
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(rendertest::MatchesGolden(*frame, "hud_number_screen_aligned"));
}

}  // namespace
