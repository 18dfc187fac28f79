/*
 * Checks when coroutine routines started on a behaviour are resumed, and when they are paused or
 * destroyed. StartRoutine runs the body up to its first real wait, and each Step then resumes the
 * routines whose wait is over. The tests count steps or log trace entries between calls to Step,
 * so the exact frame of a resumption is what they pin down.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/node.h"
#include "support/test_player.h"

using testing_support::TestPlayer;

namespace {

struct Owner : engine::Behaviour {
  const char* TypeName() const override { return "Owner"; }
};

// Completion is a plain flag that notifies nobody, so a routine waiting on it finds out only when
// isDone() is asked again in a later frame.
struct ManualOperation : engine::AsyncOperation {
  bool done = false;
  bool isDone() const override { return done; }
};

}  // namespace

TEST(Routine, FirstStepRunsAtOnceAndLaterStepsPerFrame) {
  TestPlayer p;
  auto* owner = engine::Node::Create("o")->AddComponent<Owner>();
  int steps = 0;
  // The counter is a parameter, not a capture: parameters are stored in the coroutine frame, while
  // captures stay in the lambda object, which must then outlive the suspended routine.
  auto r = [](int& steps) -> engine::Routine {
    ++steps;
    co_await engine::NextFrame{};
    ++steps;
    co_await engine::WaitFrames{3};
    ++steps;
  };
  engine::RoutineHandle h = owner->StartRoutine(r(steps));
  EXPECT_EQ(steps, 1);
  p->Step();
  EXPECT_EQ(steps, 2);
  p->Step(2);
  // The three-frame wait began in frame 1, so frames 2 and 3 pass without a resumption and frame 4
  // resumes it.
  EXPECT_EQ(steps, 2);
  p->Step();
  EXPECT_EQ(steps, 3);
  EXPECT_TRUE(h.done());
}

TEST(Routine, WaitsOnTimePredicatesOperationsAndOtherRoutines) {
  TestPlayer p;
  auto* owner = engine::Node::Create("o")->AddComponent<Owner>();
  ManualOperation op;
  bool flag = false;
  std::vector<std::string> trace;
  auto child = [](std::vector<std::string>& t) -> engine::Routine {
    co_await engine::WaitFrames{2};
    t.push_back("child");
  };
  // This coroutine captures by reference, so the lambda object has to stay alive until the routine
  // has ended.
  auto r = [&]() -> engine::Routine {
    co_await engine::WaitSeconds{0.5f};
    trace.push_back("time");
    co_await engine::WaitUntil{[&] { return flag; }};
    trace.push_back("pred");
    co_await op;
    trace.push_back("op");
    co_await owner->StartRoutine(child(trace));
    trace.push_back("after child");
  };
  owner->StartRoutine(r());
  p->Step(29);  // 29/60 s
  EXPECT_TRUE(trace.empty());
  // Half a second is 30 frames at 60 per second. Going to frame 31 leaves room for rounding in the
  // summed frame times.
  p->Step(2);
  EXPECT_EQ(trace, (std::vector<std::string>{"time"}));
  flag = true;
  p->Step();
  EXPECT_EQ(trace.back(), "pred");
  p->Step(3);
  EXPECT_EQ(trace.back(), "pred");
  op.done = true;
  p->Step();
  EXPECT_EQ(trace.back(), "op");
  // The child started in the same frame that logged "op", so three more frames cover its two-frame
  // wait and the parent's continuation.
  p->Step(3);
  EXPECT_EQ(trace, (std::vector<std::string>{"time", "pred", "op", "child", "after child"}));
}

// Waiting for what has already finished costs no frame: an operation that is
// done, a routine that ended when it was started, and a routine that ends in
// this frame's pass (its waiting owner goes on in the same pass, and so does
// the one waiting for that owner).
TEST(Routine, WaitingForWhatFinishedGoesOnInTheSameFrame) {
  TestPlayer p;
  auto* owner = engine::Node::Create("o")->AddComponent<Owner>();
  std::vector<std::string> trace;
  ManualOperation done;
  done.done = true;
  // Tags each entry with the current frame number, which shows whether a continuation cost a
  // frame.
  auto at = [&](const char* what) { trace.push_back(std::string(what) + "@" + std::to_string(p->time().frameCount)); };
  auto immediate = [](std::vector<std::string>& t) -> engine::Routine {
    t.push_back("immediate");
    co_return;
  };
  auto oneFrame = [&]() -> engine::Routine {
    co_await engine::NextFrame{};
    at("inner");
  };
  auto middle = [&]() -> engine::Routine {
    co_await owner->StartRoutine(oneFrame());
    at("middle");
  };
  auto outer = [&]() -> engine::Routine {
    co_await done;
    at("done op");
    co_await owner->StartRoutine(immediate(trace));
    at("ended child");
    co_await owner->StartRoutine(middle());
    at("outer");
  };
  owner->StartRoutine(outer());
  EXPECT_EQ(trace, (std::vector<std::string>{"done op@0", "immediate", "ended child@0"}));
  p->Step();
  // All three levels finish in frame 1. If each level cost a frame, these would read middle@2 and
  // outer@3.
  EXPECT_EQ(trace, (std::vector<std::string>{"done op@0", "immediate", "ended child@0", "inner@1", "middle@1",
                                             "outer@1"}));
}

TEST(Routine, EndsWithItsOwner) {
  TestPlayer p;
  engine::Node* n = engine::Node::Create("o");
  auto* owner = n->AddComponent<Owner>();
  struct Alive {
    bool* flag;
    ~Alive() { *flag = false; }
  };
  bool alive = true;
  int steps = 0;
  auto r = [](bool* alive, int* steps) -> engine::Routine {
    // The loop never ends, so this guard's destructor can run only when the suspended coroutine
    // frame itself is destroyed.
    Alive guard{alive};
    for (;;) {
      ++*steps;
      co_await engine::NextFrame{};
    }
  };
  owner->StartRoutine(r(&alive, &steps));
  p->Step(2);
  n->Destroy();
  p->Step();
  EXPECT_FALSE(alive) << "the coroutine frame was destroyed with its owner";
  // Read after the frame in which the owner dies, because the routine may or may not have run in
  // that frame.
  int seen = steps;
  p->Step(3);
  EXPECT_EQ(steps, seen);
}

TEST(Routine, PausesWhileTheNodeIsInactive) {
  TestPlayer p;
  engine::Node* n = engine::Node::Create("o");
  auto* owner = n->AddComponent<Owner>();
  int steps = 0;
  auto r = [](int* steps) -> engine::Routine {
    for (;;) {
      ++*steps;
      co_await engine::NextFrame{};
    }
  };
  owner->StartRoutine(r(&steps));
  n->SetActive(false);
  p->Step(3);
  EXPECT_EQ(steps, 1);
  n->SetActive(true);
  p->Step();
  // One step came from the start and one from this frame; the three inactive frames are not made
  // up for.
  EXPECT_EQ(steps, 2);
}
