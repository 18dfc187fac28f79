// Tweens along waypoints in simulated time (60 frames a second).
#include <gtest/gtest.h>

#include "engine/tween/path_tween.h"
#include "ui_fixture.h"

using namespace engine;
using namespace engine::tween;

namespace {

class PathTweenTest : public uitest::UiTest {
 protected:
  void Frames(int n) { player->Step(n); }
};

void ExpectAt(Vec3 p, Vec3 q, const std::string& what) {
  EXPECT_NEAR(p.x, q.x, 0.05f) << what;  // a frame of travel
  EXPECT_NEAR(p.y, q.y, 0.05f) << what;  // a frame of travel
  EXPECT_NEAR(p.z, q.z, 0.05f) << what;  // a frame of travel
}

TEST_F(PathTweenTest, LinearPathsKeepAnEvenSpeedOverTheWholeWay) {
  Node* n = Node::Create("Walker");
  n->SetPosition({0, 0, 0});
  // 1 along x then 3 along y: a quarter of the time covers the first leg.
  auto t = Path(n, {{1, 0, 0}, {1, 3, 0}}, 2);
  ASSERT_NE(t, nullptr);
  t->SetEase(Ease::Linear);
  Frames(1);  // the frame that starts it
  struct Mark {
    int frames;
    Vec3 at;
  };
  const Mark marks[] = {{30, {1, 0, 0}}, {30, {1, 1, 0}}, {30, {1, 2, 0}}, {40, {1, 3, 0}}};
  int total = 0;
  for (const Mark& m : marks) {
    Frames(m.frames);
    total += m.frames;
    ExpectAt(n->position(), m.at, "after " + std::to_string(total) + " frames");
  }
  EXPECT_FALSE(t->IsPlaying());
  EXPECT_FLOAT_EQ(static_cast<PathTween&>(*t).pathLength(), 4);
}

TEST_F(PathTweenTest, CurvesPassThroughTheirWaypointsSmoothly) {
  Node* n = Node::Create("Bird");
  n->SetLocalPosition({0, 0, 0});
  auto t = LocalPath(n, {{2, 2, 0}, {4, 0, 0}}, 1, PathType::CatmullRom);
  t->SetEase(Ease::Linear);
  Frames(1);
  auto& path = static_cast<PathTween&>(*t);
  ExpectAt(path.PositionAt(0), {0, 0, 0}, "starts where the node stood");
  ExpectAt(path.PositionAt(0.5f), {2, 2, 0}, "the middle waypoint halfway along a symmetric curve");
  ExpectAt(path.PositionAt(1), {4, 0, 0}, "ends on the last waypoint");
  EXPECT_GT(path.pathLength(), 2 * 2.8284f) << "a curve is longer than the straight legs";
  Vec3 last = path.PositionAt(0);
  for (int i = 1; i <= 50; ++i) {
    Vec3 p = path.PositionAt(i / 50.0f);
    EXPECT_LT((p - last).Length(), path.pathLength() / 50 * 1.5f) << "no jumps at step " << i;
    last = p;
  }
  Frames(70);
  ExpectAt(n->localPosition(), {4, 0, 0}, "finished");
}

TEST_F(PathTweenTest, NothingToFollowMakesNoTween) {
  EXPECT_EQ(Path(nullptr, {{1, 0, 0}}, 1), nullptr);
  EXPECT_EQ(Path(Node::Create("Idle"), {}, 1), nullptr);
  Node* n = Node::Create("Gone");
  auto t = Path(n, {{5, 0, 0}}, 1);
  n->Destroy();
  Frames(120);  // the tween ends with its node
  EXPECT_FALSE(t->IsPlaying());
}

}  // namespace
