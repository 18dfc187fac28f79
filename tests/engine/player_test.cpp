/*
 * Drives a whole player by hand, frame by frame, and checks what behaviours, input, application
 * state and the late-frame callbacks see. The tests construct the player before creating nodes,
 * change some state, call Step and then read counters or a call log. Simulated time moves with the
 * frames, so results don't depend on machine speed; only the paced run at the end measures real
 * time.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "engine/node.h"
#include "support/test_player.h"

using testing_support::TestPlayer;

namespace {

struct Counter : engine::Behaviour {
  const char* TypeName() const override { return "Counter"; }
  void FixedUpdate() override { ++fixed; }
  void OnApplicationQuit() override { ++quits; }
  void OnApplicationFocus(bool f) override { focus.push_back(f); }
  int fixed = 0;
  int quits = 0;
  std::vector<bool> focus;
};

}  // namespace

TEST(Player, FixedStepsFollowTheSimulatedClock) {
  TestPlayer p;
  auto* c = engine::Node::Create("c")->AddComponent<Counter>();
  p->Step(60);  // one simulated second at 60 frames per second
  // The expected 50 calls in one second correspond to a fixed step of 0.02 s. The tolerance of one
  // allows for a step that falls right on the end of the second.
  EXPECT_NEAR(c->fixed, 50, 1);
  EXPECT_EQ(p->time().frameCount, 60);
  EXPECT_NEAR(p->time().time, 1.0, 1e-4);
}

TEST(Player, QuitSendsTheNoticeOnceAndStopsFrames) {
  TestPlayer p;
  auto* c = engine::Node::Create("c")->AddComponent<Counter>();
  p->application().Quit();
  // Once quitting was requested, Step keeps returning false however often it is called. The
  // explicit QuitNow below must not send a second notice.
  EXPECT_FALSE(p->Step());
  EXPECT_FALSE(p->Step());
  p->QuitNow();
  EXPECT_EQ(c->quits, 1);
}

TEST(Player, FocusNoticesReachBehaviours) {
  TestPlayer p;
  auto* c = engine::Node::Create("c")->AddComponent<Counter>();
  p->SendFocus(false);
  p->SendFocus(true);
  EXPECT_EQ(c->focus, (std::vector<bool>{false, true}));
  EXPECT_TRUE(p->application().isFocused());
}

TEST(Player, KeyDownLastsOneFrame) {
  TestPlayer p;
  // An injected key becomes visible in the next Step. Without new input the frame after that
  // clears GetKeyDown, while GetKey stays true until the release is injected.
  p->input().InjectKey(engine::KeyCode::Escape, true);
  p->Step();
  EXPECT_TRUE(p->input().GetKeyDown(27));
  EXPECT_TRUE(p->input().GetKey(27));
  p->Step();
  EXPECT_FALSE(p->input().GetKeyDown(27));
  EXPECT_TRUE(p->input().GetKey(27));
  p->input().InjectKey(engine::KeyCode::Escape, false);
  p->Step();
  EXPECT_TRUE(p->input().GetKeyUp(27));
}

TEST(Player, ReachabilityOverrideReplacesTheMeasuredValue) {
  TestPlayer p;
  using R = engine::NetworkReachability;
  // Whatever the host's real network state is, at least two of these three values differ from it,
  // so an override that was ignored would fail here.
  for (R r : {R::NotReachable, R::ReachableViaCarrierDataNetwork, R::ReachableViaLocalAreaNetwork}) {
    p->application().SetReachabilityOverride(r);
    EXPECT_EQ(p->application().internetReachability(), r);
  }
}

TEST(Player, UpdateFolderIsPersistentPlusDlc) {
  TestPlayer p;
  EXPECT_EQ(p->application().updatePath(), p->application().persistentDataPath() + "/DLC/");
}

TEST(LateFrameRegistry, RunsFromTheNextFrameInOrderAndDropsDeadOwners) {
  TestPlayer p;
  std::vector<std::string> calls;
  auto& reg = p->lateFrame();
  engine::Node* n = engine::Node::Create("owner");
  auto* owner = n->AddComponent<Counter>();
  // Entries are identified by the addresses of these ints; their values are never read.
  int keyA, keyB, keyC;
  reg.Register(&keyA, nullptr, false, 5, [&](float) { calls.push_back("a5"); });
  reg.Register(&keyB, owner, true, 1, [&](float) { calls.push_back("b1"); });
  reg.Register(&keyC, nullptr, false, 3, [&](float dt) {
    EXPECT_NEAR(dt, 1.0f / 60, 1e-6);
    calls.push_back("c3");
  });
  EXPECT_TRUE(calls.empty());
  p->Step();
  EXPECT_EQ(calls, (std::vector<std::string>{"b1", "c3", "a5"}));

  // Registering again only re-orders.
  calls.clear();
  // The key is already known, so the new callback is dropped and only the order changes from 5 to
  // 0: the old one still logs "a5", now ahead of "b1" at order 1.
  reg.Register(&keyA, nullptr, false, 0, [&](float) { calls.push_back("replaced"); });
  p->Step();
  EXPECT_EQ(calls, (std::vector<std::string>{"a5", "b1", "c3"}));

  calls.clear();
  n->Destroy();
  reg.Remove(&keyC);
  p->Step();  // the owner dies at the end of this frame
  p->Step();
  // The first Step gives a5 and b1, since the owner is still alive during the pass, and the second
  // gives only a5. The entry of keyC was removed before both.
  EXPECT_EQ(calls, (std::vector<std::string>{"a5", "b1", "a5"}));
}

TEST(LateFrameRegistry, ACallbackRemovedDuringThePassIsNotCalledAgain) {
  TestPlayer p;
  auto& reg = p->lateFrame();
  int first = 0, second = 0;
  int keyFirst, keySecond;
  // Order 0 runs before order 1, so the removal hits an entry still due in the same pass. In
  // frames two and three the key is already gone, and removing it again must do no harm.
  reg.Register(&keyFirst, nullptr, false, 0, [&](float) {
    ++first;
    reg.Remove(&keySecond);
  });
  reg.Register(&keySecond, nullptr, false, 1, [&](float) { ++second; });
  p->Step(3);
  EXPECT_EQ(first, 3);
  EXPECT_EQ(second, 0);
}

// A paced run ends when its last frame is done: no frame follows, so nothing
// waits out that frame's period (at one frame a second, the wait would be a
// whole second of the process doing nothing before it exits).
TEST(Player, APacedRunEndsWithoutWaitingAfterItsLastFrame) {
  testing_support::TempDir dir;
  engine::PlayerOptions o;
  o.folders = {dir / "data", dir / "streaming", dir / "persistent"};
  o.targetFrameRate = 1;
  o.maxFrames = 1;
  engine::Player player(o);
  auto* c = engine::Node::Create("c")->AddComponent<Counter>();
  const auto start = std::chrono::steady_clock::now();
  player.Run();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(player.time().frameCount, 1);
  EXPECT_EQ(c->quits, 1);
  // Half of the one-second frame period: a wait after the last frame would exceed it, while a slow
  // machine still has room.
  EXPECT_LT(seconds, 0.5);
}
