// Relays pass notices to their callbacks, ignore them without one, and let
// go of every callback when destroyed.
#include <gtest/gtest.h>

#include <functional>

#include "engine/animation/animator.h"
#include "engine/node.h"
#include "engine/physics/rigidbody.h"
#include "engine/player.h"
#include "scene/anima_state_listener.h"
#include "scene/markers.h"
#include "scene/relays.h"
#include "scene/scene_lua.h"
#include "support/test_player.h"

using namespace engine;

namespace {

class RelayTest : public ::testing::Test {
 protected:
  // Fixes the physics step at a sixtieth of a second for each test in the group.
  RelayTest() { player->time().fixedDeltaTime = 1.0f / 60.0f; }
  testing_support::TestPlayer player;
};

// A token whose weak pointer shows whether any callback still holds it.
struct Token {
  // Declared before the weak pointer because members are initialised in declaration order and the
  // weak one is made from this one.
  std::shared_ptr<int> strong = std::make_shared<int>(0);
  std::weak_ptr<int> weak = strong;
};

// Each case hangs callbacks holding a shared token on one kind of relay. Once the test drops its
// own reference, the weak pointer reports whether the relay's callbacks still keep the token
// alive.
TEST_F(RelayTest, EveryRelayReleasesItsCallbacksWhenDestroyed) {
  struct Case {
    const char* name;
    std::function<void(Node&, const std::shared_ptr<int>&)> attach;
  } cases[] = {
      {"MonoColliderView", [](Node& n, const std::shared_ptr<int>& t) {
         // The callbacks capture the token by value, so each holds a reference of its own. If
         // either the enter or the exit callback were kept after destruction, the token would
         // survive.
         auto* v = n.AddComponent<MonoColliderView>();
         v->OnEnterAction = [t](std::shared_ptr<Collision>) {};
         v->OnExitAction = [t](std::shared_ptr<Collision>) {};
       }},
      {"MonoColliderStayView", [](Node& n, const std::shared_ptr<int>& t) {
         n.AddComponent<MonoColliderStayView>()->OnStayAction = [t](std::shared_ptr<Collision>) {};
       }},
      {"MonoTriggerView", [](Node& n, const std::shared_ptr<int>& t) {
         auto* v = n.AddComponent<MonoTriggerView>();
         v->OnEnterAction = [t](Collider*) {};
         v->OnExitAction = [t](Collider*) {};
       }},
      {"MonoTriggerStayView", [](Node& n, const std::shared_ptr<int>& t) {
         n.AddComponent<MonoTriggerStayView>()->OnStayAction = [t](Collider*) {};
       }},
      {"MonoDelegateView", [](Node& n, const std::shared_ptr<int>& t) {
         auto* v = n.AddComponent<MonoDelegateView>();
         // The chained assignment gives each of the three callbacks its own copy of the lambda,
         // and so its own hold on the token.
         v->OnStartAction = v->OnEnableAction = v->OnDisableAction = [t] {};
         // The callback that runs during destruction throws, so this case also requires that the
         // release happens when a destroy callback fails.
         v->OnDestroyAction = [t] { throw std::runtime_error("a failing destroy callback"); };
       }},
      {"AnimaEventView", [](Node& n, const std::shared_ptr<int>& t) {
         auto* v = n.AddComponent<AnimaEventView>();
         v->OnAnimaStartAction = v->OnAnimaTriggerAction = v->OnAnimaEndAction = [t](std::string) {};
         v->OnEnterAnimaAction = v->OnExitAnimaAction = [t](std::string) {};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Token token;
    Node* n = Node::Create(c.name);
    c.attach(*n, token.strong);
    // From here on only the relay's callbacks own the token; without this the last check could not
    // pass.
    token.strong.reset();
    player->Step(1);
    EXPECT_FALSE(token.weak.expired()) << "held while alive";
    n->Destroy();
    // The release is checked after one more frame, not straight after the Destroy call.
    player->Step(1);
    EXPECT_TRUE(token.weak.expired()) << "released at destruction";
  }
}

// Records the callbacks in a single list, so the comparison at the end checks their order and that
// none runs twice, even though two frames pass while the node is active.
TEST_F(RelayTest, DelegateViewHearsEachLifeStepOnce) {
  std::vector<std::string> heard;
  Node* n = Node::Create("Life");
  n->SetActive(false);  // so callbacks can be set before Awake
  auto* v = n->AddComponent<MonoDelegateView>();
  v->OnAwakeAction = [&] { heard.push_back("awake"); };
  v->OnEnableAction = [&] { heard.push_back("enable"); };
  v->OnStartAction = [&] { heard.push_back("start"); };
  v->OnDisableAction = [&] { heard.push_back("disable"); };
  v->OnDestroyAction = [&] { heard.push_back("destroy"); };
  // Activation comes after the callbacks are in place; otherwise awake and enable could pass
  // unheard.
  n->SetActive(true);
  player->Step(2);
  n->Destroy();
  player->Step(1);
  EXPECT_EQ(heard, (std::vector<std::string>{"awake", "enable", "start", "disable", "destroy"}));
}

// Sends messages by name and checks two separate things: whether the relay claims the message, and
// which callback it reaches. The trigger and enter callbacks are left unset on purpose.
TEST_F(RelayTest, AnimaEventViewRoutesByMessageName) {
  Node* n = Node::Create("Hero");
  auto* v = n->AddComponent<AnimaEventView>();
  std::string heard;
  v->OnAnimaStartAction = [&](std::string s) { heard += "start:" + s + " "; };
  v->OnAnimaEndAction = [&](std::string s) { heard += "end:" + s + " "; };
  v->OnExitAnimaAction = [&](std::string s) { heard += "exit:" + s + " "; };
  struct Case {
    const char* message;
    bool handled;
  } cases[] = {{"OnAnimaStart", true}, {"OnAnimaTrigger", true},  // unset: ignored, still its message
               {"OnAnimaEnd", true},   {"OnEnterAnima", true},
               {"OnExitAnima", true},  {"OnSomethingElse", false}};
  // The return value says that the name is known, not that a callback ran, so "OnAnimaTrigger"
  // gives true with nothing set.
  for (const Case& c : cases) EXPECT_EQ(v->OnMessage(c.message, "x"), c.handled) << c.message;
  // Six messages went in but only the three with a callback leave a trace, in the order sent.
  EXPECT_EQ(heard, "start:x end:x exit:x ");
}

TEST_F(RelayTest, StateListenerTellsTheAnimatedNodeItsStateName) {
  // Done before the controller is parsed, because its JSON names the AnimaStateListener type.
  RegisterSceneTypes();
  // The clip lookup passed to the controller returns this clip for whatever name is asked; the Run
  // state names no clip.
  auto idle = AnimationClip::Parse(R"({"length": 1})", "idle");
  auto controller = AnimatorController::Parse(R"({
    "parameters": [{"name": "Go", "type": "Trigger"}],
    "states": [
      {"name": "Idle", "clip": "idle", "behaviours": [{"type": "AnimaStateListener", "fields": {"StateName": "idle-state"}}],
       "transitions": [{"to": "Run", "conditions": [{"parameter": "Go", "mode": "If"}]}]},
      {"name": "Run", "behaviours": [{"type": "AnimaStateListener", "fields": {"StateName": "run-state"}}]}]})",
                                              "hero", [&](const std::string&) { return idle; });
  ASSERT_NE(controller, nullptr);
  Node* n = Node::Create("Hero");
  auto* v = n->AddComponent<AnimaEventView>();
  std::vector<std::string> heard;
  v->OnEnterAnimaAction = [&](std::string s) { heard.push_back("enter " + s); };
  v->OnExitAnimaAction = [&](std::string s) { heard.push_back("exit " + s); };
  Animator* a = n->AddComponent<Animator>();
  a->SetController(controller);
  // The trigger is set before the first frame, yet Idle is still entered and left before Run. The
  // text reported is the StateName field, such as "idle-state", and not the state's own name
  // "Idle".
  a->SetTrigger("Go");
  player->Step(2);
  EXPECT_EQ(heard, (std::vector<std::string>{"enter idle-state", "exit idle-state", "enter run-state"}));
}

// The lower edge is the centre minus half the size. For the object x gives 10 - 2/2 = 9 and z
// gives 4 - 6/2 = 1; for the scene they are 10 - 40/2 = -10 and 4 - 10/2 = -1.
TEST_F(RelayTest, FootprintsStartHalfASizeBeforeTheCentre) {
  Node* n = Node::Create("Marker");
  // The three coordinates differ so that a mixed-up axis shows: using the height 7 in place of z
  // would give the object 4 instead of 1.
  n->SetPosition({10, 7, 4});
  auto* o = n->AddComponent<PhysicsObject>();
  o->RectWidth = 2;
  o->RectHeight = 6;
  EXPECT_EQ(o->Xmin(), 9);
  EXPECT_EQ(o->Ymin(), 1) << "the second axis is the world z axis, not the height";
  auto* s = n->AddComponent<PhysicsScene>();
  s->RectWidth = 40;
  s->RectHeight = 10;
  EXPECT_EQ(s->Xmin(), -10);
  EXPECT_EQ(s->Ymin(), -1);
}

}  // namespace
