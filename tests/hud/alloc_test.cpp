// Steady frames allocate nothing in the HUD: titles exist, characters move,
// no content changes.
#include <gtest/gtest.h>

#include "engine/node.h"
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

}  // namespace
