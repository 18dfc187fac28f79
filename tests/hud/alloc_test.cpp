// Steady frames allocate nothing in the HUD: titles exist, characters move,
// no content changes; floating numbers come and go from warm pools.
#include <gtest/gtest.h>

#include "engine/node.h"
#include "hud/hud_number_render.h"
#include "hud/hud_system.h"
#include "hud/hud_title_render.h"
#include "hud_fixture.h"
#include "support/alloc_counter.h"

namespace {

using hudtest::HudTest;

class AllocationTest : public HudTest {};

TEST_F(AllocationTest, SteadyFramesAllocateNothing) {
  std::vector<engine::Node*> walkers;
  for (int i = 0; i < 12; ++i) {
    engine::Node* n = Character("w" + std::to_string(i), {static_cast<float>(i % 4) - 1.5f, -1, static_cast<float>(i / 4)});
    const int32_t id = HUDSystem::CreateTitle(n, 0);
    HUDSystem::PushProgressBarIntoTitle(id, 44, 12, "bar_bg", 40, 8, "bar_red", Plain(), true);
    HUDSystem::PushTextIntoTitle(id, "W" + std::to_string(i) + " [5#flag_team]", Plain(), true);
    HUDSystem::PushTextIntoTitle(id, "<guild>", Plain(), true);
    walkers.push_back(n);
  }
  // Half the characters stand (they settle in the static batch), half walk.
  auto move = [&](int frame) {
    for (size_t i = 0; i < walkers.size(); i += 2) {
      engine::Vec3 p = walkers[i]->position();
      p.x += (frame % 120 < 60 ? 0.01f : -0.01f);
      walkers[i]->SetPosition(p);
    }
  };
  for (int f = 0; f < 300; ++f) {
    move(f);
    Step(1);
  }
  bench_support::g_allocations = 0;
  bench_support::g_counting = true;
  for (int f = 300; f < 400; ++f) {
    move(f);
    Step(1);
  }
  bench_support::g_counting = false;
  EXPECT_EQ(bench_support::g_allocations.load(), 0);
}

TEST_F(AllocationTest, NumbersFromWarmPoolsAllocateNothing) {
  constexpr int32_t kHurt = static_cast<int32_t>(HUDNumberRenderType::HUD_SHOW_HP_HURT);
  constexpr int32_t kCrit = static_cast<int32_t>(HUDNumberRenderType::HUD_SHOW_CT_ATTACK);
  std::vector<engine::Node*> targets;
  for (int i = 0; i < 6; ++i) targets.push_back(Character("t" + std::to_string(i), {static_cast<float>(i) - 2.5f, -1, 0}));
  // A burst of numbers a few frames apart, on characters that move.
  auto burst = [&](int round) {
    for (int k = 0; k < 40; ++k) {
      engine::Node* n = targets[static_cast<size_t>(k % 6)];
      if (k % 3 == 0) HUDSystem::AddHudNumber(n, kCrit, true, 1000 + k * 37, true, false, true);
      else HUDSystem::AddHudNumberStr(n, kHurt, std::to_string(k * 13 + round), false, true, false);
      if (k % 8 == 7) {
        engine::Vec3 p = n->position();
        p.y += 0.01f;
        n->SetPosition(p);
        Step(1);
      }
    }
    Step(130);  // past their lifetime: every quad and entry goes back to its pool
  };
  burst(0);
  ASSERT_EQ(HUDNumberRender::Instance().liveCount(), 0);
  bench_support::g_allocations = 0;
  bench_support::g_counting = true;
  burst(1);
  bench_support::g_counting = false;
  EXPECT_EQ(bench_support::g_allocations.load(), 0);
}

}  // namespace
