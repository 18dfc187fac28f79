// Screen-space floating texts on simulated time: merging numbers, the count
// limit, the curves and the stacking, and the pool that keeps nodes fixed.
#include "hud/hud_text.h"

#include <gtest/gtest.h>

#include "engine/node.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "render_fixture.h"

using engine::Node;

namespace {

// Places a HUDText component on a node under a canvas, giving both nodes a RectTransform first.
// The player inherited from the base fixture supplies the clock, so time passes only when a test
// steps frames.
class HudTextTest : public rendertest::RenderTest {
 protected:
  HudTextTest() {
    Node* canvas = Node::Create("Canvas");
    canvas->AddComponent<engine::ui::RectTransform>();
    canvas->AddComponent<engine::ui::Canvas>();
    holder = Node::Create("Numbers", canvas);
    holder->AddComponent<engine::ui::RectTransform>();
    hud = holder->AddComponent<HUDText>();
  }
  // Lists the label texts in the order of the live list, so comparisons check the sorting as well
  // as the contents.
  std::vector<std::string> Shown() const {
    std::vector<std::string> out;
    for (const auto& e : hud->live()) out.push_back(e->label->text);
    return out;
  }
  double Now() const { return player->time().realtimeSinceStartup; }
  // Stops at the first frame that reaches t, so it can overshoot by part of a frame; checks that
  // follow need a tolerance. The 1e-9 margin keeps rounding in the summed time from costing an
  // extra frame.
  void StepUntil(double t) {
    while (Now() < t - 1e-9) player->Step(1);
  }
  Node* holder;
  HUDText* hud;
  const engine::ColorF red{1, 0, 0, 1};
};

TEST_F(HudTextTest, NumbersMergeWithinASecondOfTheSameSign) {
  struct Step {
    const char* what;
    std::function<void(HUDText&)> add;
    std::vector<std::string> shown;
  };
  const engine::ColorF c{1, 1, 1, 1};
  const Step steps[] = {
      {"zero is ignored", [&](HUDText& h) { h.Add(0.0f, c, 1); }, {}},
      {"25", [&](HUDText& h) { h.Add(25.0f, c, 1); }, {"+25"}},
      {"17 joins it", [&](HUDText& h) { h.Add(17.0f, c, 1); }, {"+42"}},
      {"-5 starts another", [&](HUDText& h) { h.Add(-5.0f, c, 1); }, {"+42", "-5"}},
      {"a text never merges", [&](HUDText& h) { h.Add(std::string("闪避"), c, 1); }, {"+42", "-5", "闪避"}},
  };
  // The steps act on one component without clearing it, so each expected list contains the results
  // of the steps before it. No frame runs in between, which keeps the numbers inside the merging
  // window.
  for (const Step& s : steps) {
    s.add(*hud);
    EXPECT_EQ(Shown(), s.shown) << s.what;
  }
  StepUntil(Now() + 1.1);
  hud->Add(3.0f, c, 1);
  EXPECT_EQ(Shown().back(), "+3") << "more than a second later: a new entry";
  // The merge adds to the stored value and leaves rounding to the label: 3 + 2.6 is kept as 5.6
  // and shown as +6. Rounding the stored value would pile up errors over several merges.
  hud->Add(2.6f, c, 5);
  EXPECT_EQ(Shown().back(), "+6") << "merged: 3 + 2.6 rounds up";
  EXPECT_FLOAT_EQ(hud->live().back()->val, 5.6f);
}

TEST_F(HudTextTest, RoundingAndColour) {
  hud->Add(2.6f, red, 1);
  EXPECT_EQ(Shown(), std::vector<std::string>{"+3"});
  // Read before any frame has run: the red comes from the caller, but the alpha is already 0
  // although the colour passed in has 1.
  const engine::ColorF colour = hud->live()[0]->label->color;
  EXPECT_EQ(colour.r, 1);
  EXPECT_EQ(colour.a, 0) << "the alpha curve sets it";
}

TEST_F(HudTextTest, TheEntryThatStartsMovingLastGoesBackWhenOverTheLimit) {
  const size_t nodes = holder->childCount();
  EXPECT_EQ(nodes, 5u) << "the pool is filled when the component wakes";
  for (int i = 0; i < 5; ++i) hud->Add("t" + std::to_string(i), red, 1);
  EXPECT_EQ(holder->childCount(), nodes) << "no node after waking for up to maxTextCount entries";
  // A sixth entry needs a node beyond the five made at the start. With a stay of 9 it would move
  // after the five that stay 1, so it is the one returned to the pool.
  hud->Add(std::string("longest"), red, 9);
  EXPECT_EQ(hud->live().size(), 5u);
  for (const std::string& s : Shown()) EXPECT_NE(s, "longest") << "pooled at once";
  EXPECT_EQ(hud->pooled(), 1u);
  // With a stay of 0.5 this entry sorts to the front and takes the pooled node. The list becomes
  // sooner, t0, t1, t2, t3.
  hud->Add(std::string("sooner"), red, 0.5f);
  EXPECT_EQ(Shown().front(), "sooner") << "sorted by movement start";
  EXPECT_EQ(Shown().back(), "t3") << "t4, the last of the equal stays, goes back";
  EXPECT_EQ(holder->childCount(), nodes + 1) << "the pooled sixth is reused";
}

TEST_F(HudTextTest, CurvesGrowWaitRiseFadeAndPool) {
  hud->Add(std::string("hit"), red, 0.5f);
  const double t0 = Now();
  // Refers to the entry itself rather than to its place in the live list, because the last check
  // reads the label after the entry has been pooled.
  const auto& e = *hud->live()[0];
  Node* n = e.labelTrans.Get();
  struct Probe {
    double at;
    // A negative scale or offset asks for a range instead of an exact value: scale strictly
    // between 0.01 and 0.99, or a height above 1.
    float scale, offset, alpha;
  } probes[] = {
      {0.1, -1, 0, 1},       // growing: scale between 0 and 1
      {0.3, 1, 0, 1},        // full size, staying
      {0.5 + 1.0, 1, -1, 1}, // moving: risen some, still opaque
      {0.5 + 2.0, 1, -1, 0.5f},
  };
  for (const Probe& p : probes) {
    StepUntil(t0 + p.at);
    SCOPED_TRACE(p.at);
    if (p.scale < 0) {
      EXPECT_GT(n->localScale().y, 0.01f);
      EXPECT_LT(n->localScale().y, 0.99f);
    } else {
      EXPECT_NEAR(n->localScale().y, p.scale, 1e-3);
    }
    if (p.offset >= 0) EXPECT_NEAR(n->localPosition().y, p.offset, 1e-3);
    else EXPECT_GT(n->localPosition().y, 1);
    EXPECT_NEAR(e.label->color->a, p.alpha, 0.08f);
  }
  // The entry waits 0.5 seconds and then moves. At 2.95 seconds of movement it is still live, and
  // four more frames carry it past the end of its curves.
  StepUntil(t0 + 0.5 + 2.95);
  EXPECT_TRUE(hud->isVisible());
  player->Step(4);
  EXPECT_FALSE(hud->isVisible()) << "pooled in the first update after its curves end";
  EXPECT_FALSE(e.label->enabled());
}

TEST_F(HudTextTest, NewerEntriesStackUnderOlderOnes) {
  hud->spacing = 2;
  // With stays of 0.2 and 1.0, the older entry is already moving after 0.3 seconds while the newer
  // one still waits. That is why the upper position has only a lower bound and the bottom one is
  // exact.
  hud->Add(std::string("old"), red, 0.2f);
  hud->Add(std::string("new"), red, 1.0f);
  StepUntil(Now() + 0.3);
  const auto& list = hud->live();
  ASSERT_EQ(list.size(), 2u);
  // Index 1 (moves last) sits at the bottom; index 0 a text height (20) above.
  const float bottom = list[1]->labelTrans->localPosition().y;
  const float top = list[0]->labelTrans->localPosition().y;
  EXPECT_NEAR(bottom, 2, 1e-3);
  EXPECT_GE(top, 20 + 0);
  EXPECT_EQ(list[0]->label->text, "old");
}

TEST_F(HudTextTest, DisabledItAddsNothingAndHidesItsLabels) {
  hud->Add(std::string("shown"), red, 1);
  // Disabling hides the label but leaves its entry in the live list, so the count checked at the
  // end is still 1 rather than 0.
  hud->SetEnabled(false);
  EXPECT_FALSE(hud->live()[0]->label->enabled());
  hud->Add(std::string("ignored"), red, 1);
  EXPECT_EQ(hud->live().size(), 1u);
}

}  // namespace
