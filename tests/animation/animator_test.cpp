// Clips, controllers, transitions, events and overrides on a real player.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/animation/animator.h"
#include "engine/messages.h"
#include "engine/node.h"
#include "engine/render/camera.h"
#include "support/log_capture.h"
#include "support/test_player.h"

using namespace engine;

namespace {

// A global, because the listeners are created from the controller's JSON and get no reference to
// the fixture.
std::vector<std::string>* g_journal = nullptr;  // the running test's journal

// A state behaviour that writes "enter <label>" / "exit <label>".
struct Listener final : StateMachineBehaviour {
  // Filled from "fields" in the JSON, through the Field registered in the fixture's constructor.
  std::string label;
  void OnStateEnter(Animator&, const AnimatorStateInfo&) override { g_journal->push_back("enter " + label); }
  void OnStateExit(Animator&, const AnimatorStateInfo&) override { g_journal->push_back("exit " + label); }
};

// Hears clip events on the animated node.
class EventSink final : public Behaviour, public MessageHandler {
 public:
  const char* TypeName() const override { return "EventSink"; }
  bool OnMessage(std::string_view name, const std::string& arg) override {
    // The frame number lets a test check when an event fired as well as how often.
    g_journal->push_back(std::string(name) + ":" + arg + "@" + std::to_string(Player::Current()->time().frameCount));
    return true;
  }
};

// The height climbs from 0 to 1 at a steady slope of 1, so it equals the seconds into the loop.
constexpr const char* kBob = R"({"length": 1, "loop": true,
  "curves": [{"property": "localPosition.y", "keys": [[0, 0, 1, 1], [1, 1, 1, 1]]}],
  "events": [{"time": 0.5, "function": "OnAnimaTrigger", "parameter": "step"}]})";
// Flat at 10, far above the 0 to 1 range of the other clip, so a height in between shows a blend.
constexpr const char* kRun = R"({"length": 1, "curves": [{"property": "localPosition.y", "keys": [[0, 10], [1, 10]]}]})";
constexpr const char* kIdleAlt = R"({"length": 1, "curves": [{"property": "localPosition.y", "keys": [[0, 5], [1, 5]]}]})";
// Clip names resolve through the fixture's map. No test sets "speed", so the exit time is what
// holds back the return from Run.
constexpr const char* kController = R"({
  "parameters": [{"name": "Go", "type": "Trigger"}, {"name": "speed", "type": "Float"}],
  "defaultState": "Idle",
  "states": [
    {"name": "Idle", "clip": "bob", "behaviours": [{"type": "TestListener", "fields": {"label": "Idle"}}],
     "transitions": [{"to": "Run", "duration": 0.25, "conditions": [{"parameter": "Go", "mode": "If"}]}]},
    {"name": "Run", "clip": "run", "behaviours": [{"type": "TestListener", "fields": {"label": "Run"}}],
     "transitions": [{"to": "Idle", "conditions": [{"parameter": "speed", "mode": "Less", "threshold": 0.1}],
                      "hasExitTime": true, "exitTime": 2}]}
  ]})";

class AnimatorTest : public ::testing::Test {
 protected:
  AnimatorTest() {
    g_journal = &journal;
    // Has to come before a controller is parsed, since the JSON refers to the listener by this
    // name.
    StateBehaviourRegistry::Register<Listener>("TestListener", Field("label", &Listener::label));
    clips["bob"] = AnimationClip::Parse(kBob, "bob");
    clips["run"] = AnimationClip::Parse(kRun, "run");
    node = Node::Create("Hero");
    node->AddComponent<EventSink>();
    animator = node->AddComponent<Animator>();
  }
  // Keeps the global from pointing at the journal after the fixture is gone.
  ~AnimatorTest() override { g_journal = nullptr; }

  // A test that needs further clips puts them into the map before calling this; an unknown name
  // resolves to null.
  std::shared_ptr<AnimatorController> Controller(const char* json = kController) {
    return AnimatorController::Parse(json, "hero", [this](const std::string& n) {
      auto it = clips.find(n);
      return it == clips.end() ? nullptr : it->second;
    });
  }
  int Count(const std::string& prefix) const {
    int n = 0;
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    for (const auto& l : journal) n += l.rfind(prefix, 0) == 0;
    return n;
  }

  std::vector<std::string> journal;
  std::map<std::string, std::shared_ptr<AnimationClip>> clips;
  testing_support::TestPlayer player;
  Node* node;
  Animator* animator;
};

TEST_F(AnimatorTest, ClipEventFiresOncePerLoopWithItsText) {
  animator->SetController(Controller());
  // 15 steps make 0.25 s, so one step is 1/60 s.
  player->Step(15);  // 0.25 s
  EXPECT_NEAR(node->localPosition().y, 0.25f, 0.01f) << "curve evaluated onto the transform";
  player->Step(165);  // 3 s in all
  // An assertion that stops the test, because the lines below index into the journal: "enter Idle"
  // at 0 and the three events at 1 to 3.
  ASSERT_EQ(Count("OnAnimaTrigger:step"), 3);
  // Frames 30, 90 and 150: half a second into each loop.
  EXPECT_EQ(journal[1], "OnAnimaTrigger:step@30");
  EXPECT_EQ(journal[3], "OnAnimaTrigger:step@150");
}

TEST_F(AnimatorTest, TriggerCrossFadesAndListenersHearExitThenEnter) {
  animator->SetController(Controller());
  // Six frames are 0.1 s, too short for the clip event at 0.5 s, so the journal holds just the
  // entry.
  player->Step(6);
  EXPECT_EQ(journal, (std::vector<std::string>{"enter Idle"}));
  animator->SetTrigger("Go");
  player->Step(1);
  // Both calls arrive in the frame where the fade begins, not when it ends.
  EXPECT_EQ(journal, (std::vector<std::string>{"enter Idle", "exit Idle", "enter Run"}));
  EXPECT_TRUE(animator->IsInTransition());
  EXPECT_TRUE(animator->GetNextAnimatorStateInfo().IsName("Run"));
  // The fade lasts 0.25 s, or 15 frames. With six or seven of them gone, over 40% of the height 10
  // is mixed in, giving between 4 and 5.
  player->Step(6);  // part way: between the bob and the run clip
  const float y = node->localPosition().y;
  EXPECT_GT(y, 1.0f);
  EXPECT_LT(y, 10.0f);
  // 19 frames after the trigger, the 15-frame fade is over and the flat clip alone sets the
  // height.
  player->Step(12);
  EXPECT_FALSE(animator->IsInTransition());
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo().IsName("Run"));
  EXPECT_FLOAT_EQ(node->localPosition().y, 10.0f);
  // The trigger was used up; the exit-time transition back waits for two loops.
  player->Step(60);
  // 79 frames since the trigger are about 1.3 s, short of the exit time of two clip lengths, 2 s
  // or 120 frames.
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo().IsName("Run"));
  // This makes 149 frames, past the 120 needed, and the transition back gives no duration.
  player->Step(70);
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo().IsName("Idle"));
  EXPECT_EQ(Count("exit Run"), 1);
}

TEST_F(AnimatorTest, OverrideControllerPlaysItsReplacementClip) {
  auto over = std::make_shared<AnimatorOverrideController>(Controller());
  // The replacement is keyed by the name of the base clip; states and transitions still come from
  // the wrapped controller.
  over->SetOverride("bob", AnimationClip::Parse(kIdleAlt, "idle_alt"));
  animator->SetController(over);
  player->Step(10);
  EXPECT_FLOAT_EQ(node->localPosition().y, 5.0f);
  EXPECT_EQ(Count("OnAnimaTrigger"), 0) << "the replacement has no events";
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo().IsName("Idle"));
  // Null removes the replacement, so the next evaluation uses the original clip again.
  over->SetOverride("bob", nullptr);
  // Starts Idle half way through its clip, where the height is 0.5. The tolerance of 0.03 leaves
  // room for the one frame stepped, about 0.017.
  animator->Play("Idle", 0.5f);
  player->Step(1);
  EXPECT_NEAR(node->localPosition().y, 0.5f, 0.03f);
}

TEST_F(AnimatorTest, EulerCurvesTurnTheNode) {
  // Has to be in the map before the controller below looks it up. The slopes of 90 degrees per
  // second make the turn even.
  clips["turn"] = AnimationClip::Parse(
      R"({"length": 1, "curves": [{"property": "localEulerAngles.y", "keys": [[0, 0, 90, 90], [1, 90, 90, 90]]}]})", "turn");
  // No default state is named, so the test relies on the only state being played.
  animator->SetController(Controller(R"({"states": [{"name": "Turn", "clip": "turn"}]})"));
  player->Step(30);
  // Comparing a turned vector avoids the ambiguities of Euler angles: 45 degrees about y takes (0,
  // 0, 1) to about (0.707, 0, 0.707).
  const Vec3 forward = node->localRotation().Rotate({0, 0, 1});
  EXPECT_NEAR(forward.x, std::sin(45 * 3.14159265f / 180), 0.02f) << "a quarter turn over a second, half way";
  EXPECT_NEAR(forward.y, 0.0f, 1e-4f);
}

TEST_F(AnimatorTest, CurvesDriveComponentFields) {
  clips["zoom"] = AnimationClip::Parse(
      R"({"length": 1, "curves": [{"path": "Eye", "component": "Camera", "property": "fieldOfView", "keys": [[0, 30], [1, 90]]}]})",
      "zoom");
  // The clip's path "Eye" names this child of the animated node, so the name and the parent both
  // matter.
  Camera* cam = Node::Create("Eye", node)->AddComponent<Camera>();
  animator->SetController(Controller(R"({"states": [{"name": "Zoom", "clip": "zoom"}]})"));
  player->Step(30);
  // Half a second in, the field of view is midway between 30 and 90.
  EXPECT_NEAR(cam->fieldOfView, 60.0f, 1.0f);
}

TEST_F(AnimatorTest, BadControllersLoadWhatTheyCanAndSayWhat) {
  // Created before the controller is parsed, so that messages logged during loading are captured.
  testing_support::LogCapture log;
  auto c = Controller(R"({"parameters": [{"name": "Go", "type": "Trigger"}, {"name": "x", "type": "Colour"}],
    "states": [
      {"name": "Idle", "clip": "bob", "behaviours": [{"type": "NoSuchBehaviour"}],
       "transitions": [{"to": "Nowhere", "conditions": [{"parameter": "Go", "mode": "If"}]},
                       {"to": "Jump", "conditions": [{"parameter": "Missing", "mode": "If"}]},
                       {"to": "Jump", "conditions": [{"parameter": "Go", "mode": "If"}]}]},
      {"name": "Jump", "clip": "jump_missing"}]})");
  // Stops the test on null, because the states are read through this pointer below.
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(log.Contains("animator controller \"hero\": state \"Idle\": transition to missing state \"Nowhere\""));
  EXPECT_TRUE(log.Contains("state \"Jump\": clip \"jump_missing\" is missing"));
  EXPECT_TRUE(log.Contains("unknown behaviour type \"NoSuchBehaviour\""));
  EXPECT_TRUE(log.Contains("condition on \"Missing\" needs a known parameter"));
  EXPECT_TRUE(log.Contains("a parameter needs a \"name\" and a \"type\""));
  ASSERT_EQ(c->states().size(), 2u);
  // Of Idle's three transitions, the one to an unknown state and the one on an unknown parameter
  // are dropped, leaving the last.
  EXPECT_EQ(c->states()[0].transitions.size(), 1u);
  // The machine still runs: the good transition goes to the clipless state.
  animator->SetController(c);
  animator->SetTrigger("Go");
  // Two frames suffice because the remaining transition gives no duration.
  player->Step(2);
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo().IsName("Jump"));
  EXPECT_FALSE(animator->Play("Nowhere"));
  // Unreadable text and a controller without states give null, unlike the partly bad one above,
  // which still loads.
  EXPECT_EQ(Controller("not json"), nullptr);
  EXPECT_EQ(Controller(R"({"states": []})"), nullptr);
  EXPECT_EQ(AnimationClip::Parse("[1,2]", "odd"), nullptr);
  EXPECT_TRUE(log.Contains("animation clip \"odd\": not a JSON object"));
}

}  // namespace
