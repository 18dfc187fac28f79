// ScrollRect motion in simulated time: springs, inertia and clamping.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/scroll_rect.h"
#include "ui_fixture.h"

using namespace engine;
using namespace engine::ui;

namespace {

// A 200x100 viewport in the middle of the 320x180 screen over a 200x400
// content pinned to its top; the content's y runs 0 (top shown) to 300.
class ScrollRectTest : public uitest::UiTest {
 protected:
  ScrollRectTest() {
    Image* view = AddImage("View", 0, 0, 200, 100, {0.2f, 0.2f, 0.3f, 1});
    view->node()->AddComponent<RectMask2D>();
    Node* c = Rect("Content", 0, 0, 0, 400, view->node());
    content = c->GetComponent<RectTransform>();
    content->anchorMin = {0, 1};
    content->anchorMax = {1, 1};
    content->pivot = {0.5f, 1};
    content->SetAnchoredPosition({0, 0});
    scroll = view->node()->AddComponent<ScrollRect>();
    scroll->content = content;
    scroll->horizontal = false;
    player->Step(1);
  }
  float y() const { return content->anchoredPosition().y; }
  // Drags from (160, 90) by dy pixels in `frames` equal steps, then releases.
  void Fling(float dy, int frames) {
    events->InjectPointerDown({160, 90});
    player->Step(1);
    for (int i = 1; i <= frames; ++i) {
      events->InjectPointerMove({160, 90 + dy * static_cast<float>(i) / static_cast<float>(frames)});
      player->Step(1);
    }
    events->InjectPointerUp({160, 90 + dy});
    player->Step(1);
  }
  RectTransform* content;
  ScrollRect* scroll;
};

TEST_F(ScrollRectTest, ElasticPullBackEndsExactlyAtTheEdgeWithinHalfASecond) {
  scroll->inertia = false;
  Fling(-60, 6);  // pulls the content down past its top
  ASSERT_LT(y(), -10);
  int frames = 0;
  while (std::fabs(y()) > 1e-3f && frames < 120) {
    player->Step(1);
    ++frames;
  }
  EXPECT_NEAR(y(), 0, 1e-3);
  EXPECT_LE(frames / 60.0f, 0.5f);
}

TEST_F(ScrollRectTest, InertiaCarriesAReleasedFlingAndDecays) {
  Fling(60, 3);  // a fast push upward scrolls the content up
  const float released = y();
  float lastSpeed = std::fabs(scroll->velocity.y);
  ASSERT_GT(lastSpeed, 100);
  for (int i = 0; i < 20; ++i) {
    player->Step(1);
    const float speed = std::fabs(scroll->velocity.y);
    EXPECT_LT(speed, lastSpeed);
    lastSpeed = speed;
  }
  EXPECT_GT(y(), released);
  player->Step(600);
  EXPECT_EQ(scroll->velocity.y, 0);
}

TEST_F(ScrollRectTest, ClampedMovementNeverPassesAnEdge) {
  scroll->movementType = ScrollRect::MovementType::Clamped;
  const struct {
    float dy;
    int frames;
  } flings[] = {{-80, 4}, {400, 4}, {150, 2}, {-400, 2}};
  for (auto f : flings) {
    events->InjectPointerDown({160, 90});
    player->Step(1);
    for (int i = 1; i <= f.frames; ++i) {
      events->InjectPointerMove({160, 90 + f.dy * i / f.frames});
      player->Step(1);
      EXPECT_GE(y(), -1e-3);
      EXPECT_LE(y(), 300 + 1e-3);
    }
    events->InjectPointerUp({160, 90 + f.dy});
    for (int i = 0; i < 120; ++i) {
      player->Step(1);
      ASSERT_GE(y(), -1e-3);
      ASSERT_LE(y(), 300 + 1e-3);
    }
  }
}

TEST_F(ScrollRectTest, WheelOverTheViewScrollsAndReportsTheNormalisedPosition) {
  scroll->movementType = ScrollRect::MovementType::Clamped;
  scroll->scrollSensitivity = 30;
  Vec2 reported{-1, -1};
  scroll->onValueChanged.Add([&](Vec2 p) { reported = p; });
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1);
  events->InjectScroll({160, 90}, {0, -1});
  player->Step(2);
  EXPECT_NEAR(y(), 30, 1e-3);
  EXPECT_NEAR(reported.y, 0.9f, 1e-4);
  // The platform wheel takes the same path: Input, then the event system.
  player->input().InjectPointer({160, 90});
  player->input().InjectWheel({0, -1});
  player->Step(2);
  EXPECT_NEAR(y(), 60, 1e-3);
  scroll->SetVerticalNormalizedPosition(0);
  EXPECT_NEAR(y(), 300, 1e-3);
}

}  // namespace
