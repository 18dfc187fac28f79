// Tweens, sequences and the UI tween components in simulated time
// (60 frames a second).
#include <gtest/gtest.h>

#include "engine/tween/tween.h"
#include "engine/tween/tween_runner.h"
#include "engine/tween/ui_tweener.h"
#include "ui_fixture.h"

using namespace engine;
using namespace engine::tween;

namespace {

// Runs tweens, sequences and tween components frame by frame and checks the values they write. Run
// turns seconds into whole frames, so each check falls at a known point of the motion. A new tween
// spends its first frame being added, which is why some waits are a frame longer. Where a value is
// read in mid-motion the tolerance allows for about a frame of travel; end values are mostly
// compared exactly.
class TweenTest : public uitest::UiTest {
 protected:
  // Steps whole frames covering `seconds`.
  void Run(float seconds) { player->Step(static_cast<int>(seconds * 60 + 0.5f)); }
};

TEST_F(TweenTest, MoveWaitsItsDelayEasesAndCompletesOnce) {
  Node* n = Node::Create("Mover");
  int completed = 0;
  auto t = LocalMove(n, {100, 0, 0}, 1);
  t->SetEase(Ease::Linear).SetDelay(0.5f).OnComplete([&] { ++completed; });
  Run(0.5f + 1.0f / 60);  // the frame that adds it, then the delay
  EXPECT_NEAR(n->localPosition().x, 0, 2);
  // Half of the one-second move gives x = 50. One frame covers about 1.7 units, which the
  // tolerance of 2 takes in.
  Run(0.5f);
  EXPECT_NEAR(n->localPosition().x, 50, 2);
  // Runs half a second past the end, which shows that x stops at 100 and that the callback does
  // not fire again.
  Run(1);
  EXPECT_FLOAT_EQ(n->localPosition().x, 100);
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(t->IsPlaying());
}

TEST_F(TweenTest, LoopsKillAndLinkedTargets) {
  // Two loops of one second are over by 2.5 s. At 1.5 s the yoyo is halfway through its return, so
  // the value is 10 x (1 - 0.5) = 5.
  struct Case {
    const char* name;
    int loops;
    LoopType type;
    float seconds, expected;
  } cases[] = {{"restart twice ends at the end", 2, LoopType::Restart, 2.5f, 10},
               {"yoyo twice ends back at the start", 2, LoopType::Yoyo, 2.5f, 0},
               {"yoyo midway through the way back", 2, LoopType::Yoyo, 1.5f, 5}};
  for (const Case& c : cases) {
    float value = -1;
    auto t = Float(0, 10, 1, [&](float v) { value = v; });
    t->SetEase(Ease::Linear).SetLoops(c.loops, c.type);
    player->Step(1);  // added
    Run(c.seconds);
    EXPECT_NEAR(value, c.expected, 0.2f) << c.name;
    // The setter holds a reference to this pass's value, and the third case is still running here.
    // The tween must be stopped before value goes out of scope.
    t->Kill();
  }
  Node* n = Node::Create("Doomed");
  auto t = Scale(n, {2, 2, 2}, 1);
  player->Step(10);
  n->Destroy();
  player->Step(2);
  EXPECT_FALSE(t->IsActive());
  Node* m = Node::Create("Killed");
  auto k = Scale(m, {3, 3, 3}, 1);
  player->Step(5);
  // With true the tween is completed as it is killed: the scale jumps to 3 after only 5 of its 60
  // frames. The result is the number of tweens killed.
  EXPECT_EQ(KillTweensOf(m, true), 1);
  EXPECT_FLOAT_EQ(m->localScale().x, 3);
  EXPECT_FALSE(k->IsActive());
}

TEST_F(TweenTest, UnscaledTweensIgnoreTheTimeScale) {
  player->time().timeScale = 0;
  float scaled = 0, unscaled = 0;
  Float(0, 1, 1, [&](float v) { scaled = v; })->SetEase(Ease::Linear);
  Float(0, 1, 1, [&](float v) { unscaled = v; })->SetEase(Ease::Linear).SetUpdate(true);
  // 36 frames, the first of which adds the tween, leave 35 / 60 = 0.583 of progress.
  Run(0.6f);
  EXPECT_EQ(scaled, 0);
  EXPECT_NEAR(unscaled, 0.58f, 0.03f);
  player->time().timeScale = 1;
}

TEST_F(TweenTest, CrossFadeAlphaFadesTheTintOverItsDurationAndAtOnceWithout) {
  ui::Image* img = AddImage("CrossFaded", 0, 0, 10, 10);
  img->color = {1, 0.5f, 0, 0.8f};
  CrossFadeAlpha(img, 0, 0.5f, false);
  Run(0.25f);
  EXPECT_NEAR(img->tint->a, 0.5f, 0.05f);
  Run(0.3f);
  EXPECT_FLOAT_EQ(img->tint->a, 0);
  EXPECT_FLOAT_EQ(img->color->a, 0.8f) << "the colour is the graphic's own and stays";
  // With no duration the tint is set on the spot, so there is no tween to return.
  EXPECT_EQ(CrossFadeAlpha(img, 1, 0, false), nullptr);
  EXPECT_FLOAT_EQ(img->tint->a, 1);
  player->time().timeScale = 0;
  CrossFadeAlpha(img, 0, 0.5f, true);
  Run(0.6f);
  EXPECT_FLOAT_EQ(img->tint->a, 0) << "ignoring the time scale, it runs while the game is paused";
  player->time().timeScale = 1;
}

TEST_F(TweenTest, SequencePlacesTweensAndCallbacksOnOneTimeline) {
  // The pop-in of a panel: up to 1.1 in 0.16 s, back to 1 in 0.08 s.
  Node* panel = Node::Create("Panel");
  panel->SetLocalScale({0, 0, 0});
  std::vector<std::string> trace;
  auto seq = NewSequence();
  seq->Append(Scale(panel, {1.1f, 1.1f, 1.1f}, 0.16f));
  seq->Append(Scale(panel, {1, 1, 1}, 0.08f));
  // Join starts together with the step appended last, at 0.16 s, so the total stays 0.16 + 0.08 =
  // 0.24. A third Append would have made it 0.32.
  seq->Join(Float(0, 1, 0.08f, [&](float) {}));
  seq->InsertCallback(0.1f, [&] { trace.push_back("at 0.1"); });
  seq->AppendCallback([&] { trace.push_back("end"); });
  seq->OnComplete([&] { trace.push_back("complete"); });
  EXPECT_FLOAT_EQ(seq->duration(), 0.24f);
  player->Step(9);  // 0.15 s: nearly at the top of the first step
  // This relies on a default ease that slows towards the end. A linear tween would be at about
  // 1.03 here, outside the tolerance.
  EXPECT_NEAR(panel->localScale().x, 1.1f, 0.01f);
  player->Step(6);  // 0.25 s
  EXPECT_FLOAT_EQ(panel->localScale().x, 1);
  // The callback placed at the end of the timeline runs before the sequence reports completion.
  EXPECT_EQ(trace, (std::vector<std::string>{"at 0.1", "end", "complete"}));
}

TEST_F(TweenTest, UiTweenerPlaysForwardBackAndJumpsWithoutDuration) {
  ui::Image* img = AddImage("Faded", 0, 0, 10, 10);
  auto* alpha = UITweener::Begin<TweenAlpha>(img->node(), 0);
  alpha->to = 0.25f;
  // The first Begin only provides the component, as its target is set afterwards. This second call
  // has to find the same component and, with zero duration, apply the target at once.
  alpha = UITweener::Begin<TweenAlpha>(img->node(), 0);
  EXPECT_FLOAT_EQ(img->color->a, 0.25f);
  EXPECT_FALSE(alpha->enabled());

  auto* pos = img->node()->AddComponent<TweenPosition>();
  pos->from = {0, 0, 0};
  pos->to = {0, 100, 0};
  pos->duration = 0.5f;
  int finished = 0;
  pos->onFinished.Add([&] { ++finished; });
  pos->ResetToBeginning();
  pos->PlayForward();
  Run(0.25f);
  EXPECT_NEAR(img->node()->localPosition().y, 50, 4);
  // 0.75 s in total is past the 0.5 s duration, so the tween has stopped at its target and
  // disabled itself.
  Run(0.5f);
  EXPECT_FLOAT_EQ(img->node()->localPosition().y, 100);
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(pos->enabled());
  pos->PlayReverse();
  Run(0.6f);
  EXPECT_FLOAT_EQ(img->node()->localPosition().y, 0);
  EXPECT_EQ(finished, 2);

  pos->style = UITweener::Style::PingPong;
  pos->PlayForward();
  // 0.75 s is one and a half passes of 0.5 s. Ping-pong goes on without finishing, so the
  // component stays enabled.
  Run(0.75f);  // up and half way back
  EXPECT_NEAR(img->node()->localPosition().y, 50, 4);
  EXPECT_TRUE(pos->enabled());
}

}  // namespace
