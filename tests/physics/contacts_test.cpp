// Contact and trigger notices through whole scenes, driven step by step.
#include <functional>

#include "physics_fixture.h"
#include "support/log_capture.h"

using namespace engine;
using namespace physicstest;

namespace {

// One row of the table: the scene to play and the folded journals expected from its two objects.
// An empty pattern means that object must hear nothing at all.
struct SceneCase {
  const char* name;
  // Builds the scene; `a` and `b` are the journals of the two objects.
  std::function<void(PhysicsScene&, Journal& a, Journal& b)> play;
  const char* patternA;
  const char* patternB;
};

// The scene lambdas are not members of the fixture, so the protected helpers they call are made
// public here. The journals are not re-exported; they reach the lambdas as the arguments `a` and
// `b`.
class ContactScenes : public PhysicsScene, public ::testing::WithParamInterface<SceneCase> {
 public:
  using PhysicsScene::AddShape;
  using PhysicsScene::Ball;
  using PhysicsScene::Ground;
  using PhysicsScene::player;
  using PhysicsScene::world;
};

// Moves a node a little each step, like a walking character.
void Walk(Node* n, Vec3 step, int steps, Player& p) {
  for (int i = 0; i < steps; ++i) {
    // The node moves before the step, so that step already sees the new position. From x = -3, 60
    // steps of 0.1 end at x = 3.
    n->SetPosition(n->position() + step);
    p.Step(1);
  }
}

const SceneCase kScenes[] = {
    {"BallLandsRestsAndIsLifted",
     [](PhysicsScene& s, Journal& a, Journal& b) {
       // This downcast holds because the one caller, NoticesReachBothObjects, passes its own
       // ContactScenes fixture.
       auto& t = static_cast<ContactScenes&>(s);
       SphereCollider* ball = t.Ball("Ball", {0, 2, 0}, &a);
       t.Ground(&b);
       t.player->Step(150);  // falls about a metre, lands, then rests
       // The ground is 1 high and centred on 0, so its top is at 0.5; the ball's radius of 0.5
       // puts its centre at 1.
       EXPECT_NEAR(ball->node()->position().y, 1.0f, 0.05f) << "resting on the ground's top face";
       ball->node()->SetPosition({0, 6, 0});
       // Three steps are only 0.05 seconds, far too short to fall back from 6, so the pattern ends
       // at the exit.
       t.player->Step(3);  // lifted well clear: one exit, no second landing yet
     },
     "enter stay+ exit", "enter stay+ exit"},
    {"KinematicWalksThroughTrigger",
     [](PhysicsScene& s, Journal& a, Journal& b) {
       auto& t = static_cast<ContactScenes&>(s);
       SphereCollider* walker = t.Ball("Walker", {-3, 0, 0}, &a, /*kinematic=*/true);
       auto* area = t.AddShape<BoxCollider>("Area", {0, 0, 0}, &b);
       area->isTrigger = true;
       // The area spans -1 to 1 on x, while the walk runs from -3 to 3. The walker therefore
       // starts and ends outside, which yields both a tenter and a texit.
       area->size = {2, 2, 2};
       // The fields were set after the collider had been added, so Refresh is needed to carry them
       // into the physics world.
       area->Refresh();
       Walk(walker->node(), {0.1f, 0, 0}, 60, *t.player);
     },
     "tenter tstay+ texit", "tenter tstay+ texit"},
    {"DynamicFallsThroughTrigger",
     [](PhysicsScene& s, Journal& a, Journal& b) {
       auto& t = static_cast<ContactScenes&>(s);
       t.Ball("Stone", {0, 3, 0}, &a);
       auto* area = t.AddShape<BoxCollider>("Area", {0, 0, 0}, &b);
       area->isTrigger = true;
       area->Refresh();
       // 90 steps are 1.5 seconds, enough for the stone to drop from 3 through the area and out
       // below, so the exit is recorded too.
       t.player->Step(90);
     },
     "tenter tstay+ texit", "tenter tstay+ texit"},
    {"LayersTheMatrixSeparatesNeverMeet",
     [](PhysicsScene& s, Journal& a, Journal& b) {
       auto& t = static_cast<ContactScenes&>(s);
       t.world->IgnoreLayerCollision(8, 9);
       SphereCollider* ball = t.Ball("Ball", {0, 2, 0}, &a);
       // The layer changes after the collider was added and no Refresh follows, so the scene also
       // relies on SetLayer reaching an existing collider.
       ball->node()->SetLayer(8);
       t.Ground(&b)->node()->SetLayer(9);
       t.player->Step(90);
       // The ground's underside is at -0.5. A ball centred below -1 has its top below that, so it
       // has passed right through.
       EXPECT_LT(ball->node()->position().y, -1.0f) << "fell through the ground";
     },
     "", ""},
    {"SeparatedLayersIgnoreTriggers",
     [](PhysicsScene& s, Journal& a, Journal& b) {
       auto& t = static_cast<ContactScenes&>(s);
       // A layer can be separated from itself: walker and area are both on layer 8. The walk is
       // the one that gives tenter and texit in KinematicWalksThroughTrigger.
       t.world->IgnoreLayerCollision(8, 8);
       SphereCollider* walker = t.Ball("Walker", {-3, 0, 0}, &a, true);
       walker->node()->SetLayer(8);
       auto* area = t.AddShape<BoxCollider>("Area", {0, 0, 0}, &b);
       area->isTrigger = true;
       area->node()->SetLayer(8);
       area->Refresh();
       Walk(walker->node(), {0.1f, 0, 0}, 60, *t.player);
     },
     "", ""},
    {"MatrixChangedMidContactEndsIt",
     [](PhysicsScene& s, Journal& a, Journal& b) {
       auto& t = static_cast<ContactScenes&>(s);
       // At y = 1 the ball already touches the ground's top, so 20 steps are plenty for an enter
       // and a run of stays.
       SphereCollider* ball = t.Ball("Ball", {0, 1, 0}, &a);
       ball->node()->SetLayer(8);
       t.Ground(&b);
       t.player->Step(20);
       // The ground's layer is not set, so it is on the default layer 0. Separating 8 from 0 has
       // to end the running contact with an exit on both sides, though neither object was moved or
       // removed.
       t.world->IgnoreLayerCollision(8, 0);
       t.player->Step(5);
     },
     "enter stay+ exit", "enter stay+ exit"},
    {"DestroyedMidContactOnlyTheSurvivorHearsTheExit",
     [](PhysicsScene& s, Journal& a, Journal& b) {
       auto& t = static_cast<ContactScenes&>(s);
       SphereCollider* ball = t.Ball("Ball", {0, 1, 0}, &a);
       t.Ground(&b);
       t.player->Step(20);
       // The ball's recorder goes with its node and writes "destroyed" with no exit before it. The
       // ground's exit may name its other side as "-", which Pattern leaves out.
       ball->node()->Destroy();
       t.player->Step(5);
     },
     "enter stay+ destroyed", "enter stay+ exit"},
    {"DestroyedInsideTriggerOnlyTheTriggerHearsTheExit",
     [](PhysicsScene& s, Journal& a, Journal& b) {
       auto& t = static_cast<ContactScenes&>(s);
       SphereCollider* walker = t.Ball("Walker", {0, 0, 0}, &a, true);
       auto* area = t.AddShape<BoxCollider>("Area", {0, 0, 0}, &b);
       area->isTrigger = true;
       // The area spans -2 to 2, so the kinematic walker at its centre is inside from the first
       // step and stays there until it is destroyed.
       area->size = {4, 4, 4};
       area->Refresh();
       t.player->Step(5);
       walker->node()->Destroy();
       t.player->Step(5);
     },
     "tenter tstay+ destroyed", "tenter tstay+ texit"},
    {"DisabledColliderEndsTheContactForTheOther",
     [](PhysicsScene& s, Journal& a, Journal& b) {
       auto& t = static_cast<ContactScenes&>(s);
       t.Ball("Ball", {0, 1, 0}, &a);
       BoxCollider* ground = t.Ground(&b);
       t.player->Step(20);
       // Only the collider is switched off. The node and its recorder live on, so the ground's
       // journal has neither an exit nor a "destroyed".
       ground->SetEnabled(false);
       t.player->Step(2);
     },
     // The ball hears the exit; the ground's recorder still runs but its collider left.
     "enter stay+ exit", "enter stay+"},
    {"StaticTriggerAndStaticBoxNeverPair",
     [](PhysicsScene& s, Journal& a, Journal& b) {
       auto& t = static_cast<ContactScenes&>(s);
       auto* area = t.AddShape<BoxCollider>("Area", {0, 0, 0}, &a);
       area->isTrigger = true;
       area->Refresh();
       // Area and wall overlap fully for all ten steps, but neither node has a Rigidbody, so no
       // notice may come.
       t.AddShape<BoxCollider>("Wall", {0, 0, 0}, &b);
       t.player->Step(10);
     },
     "", ""},
};

// Pattern folds runs of stays and would hide a skipped step, so StaysEveryStep checks the step
// numbers as well. An empty journal passes that second check.
TEST_P(ContactScenes, NoticesReachBothObjects) {
  GetParam().play(*this, a, b);
  EXPECT_EQ(Pattern(a), GetParam().patternA);
  EXPECT_EQ(Pattern(b), GetParam().patternB);
  EXPECT_TRUE(StaysEveryStep(a));
  EXPECT_TRUE(StaysEveryStep(b));
}

// The row's name becomes part of the test's name, so it has to be unique and made of letters and
// digits only.
INSTANTIATE_TEST_SUITE_P(Scenes, ContactScenes, ::testing::ValuesIn(kScenes),
                         [](const auto& info) { return std::string(info.param.name); });

// Stepping stops at the ball's first notice, so `last` still holds the landing. Further steps
// would let a stay overwrite it and lose the closing speed. The limit of 200 frames keeps a ball
// that never lands from hanging the test.
TEST_F(PhysicsScene, ContactRecordDescribesTheOtherSide) {
  SphereCollider* ball = Ball("Ball", {0, 3, 0}, &a);
  Ground(&b);
  auto* ballRec = ball->node()->GetComponent<Recorder>();
  auto* groundRec = Node::Find("Ground")->GetComponent<Recorder>();
  while (a.lines.empty() && player->time().frameCount < 200) player->Step(1);
  ASSERT_FALSE(a.lines.empty());
  // The ball hears the ground: normal up, contact on the ground's top, closing speed upward.
  EXPECT_EQ(ballRec->last.gameObject.Get(), Node::Find("Ground"));
  // The ground has a collider but no Rigidbody, so the record's body is null.
  EXPECT_EQ(ballRec->last.rigidbody.Get(), nullptr);
  ASSERT_FALSE(ballRec->last.contacts.empty());
  EXPECT_NEAR(ballRec->last.contacts[0].normal.y, 1.0f, 0.01f);
  EXPECT_NEAR(ballRec->last.contacts[0].point.y, 0.5f, 0.05f);
  // The ball drops 2 units, from 3 to 1. Under a gravity of 9.81 that gives about 6.3, so 3 leaves
  // a wide margin.
  EXPECT_GT(ballRec->last.relativeVelocity.y, 3.0f);
  // The ground hears the ball: the same contact seen from below.
  EXPECT_EQ(groundRec->last.rigidbody.Get(), ball->attachedRigidbody());
  ASSERT_FALSE(groundRec->last.contacts.empty());
  EXPECT_NEAR(groundRec->last.contacts[0].normal.y, -1.0f, 0.01f);
  EXPECT_LT(groundRec->last.relativeVelocity.y, -3.0f);
}

// Both orders of adding the two components must give a falling body. The nodes stand 5 apart so
// that they cannot touch.
TEST_F(PhysicsScene, DynamicBodyAddedBeforeOrAfterItsColliderFalls) {
  Node* first = Node::Create("BodyFirst");
  first->AddComponent<Rigidbody>();
  first->AddComponent<SphereCollider>();
  Node* second = Node::Create("ColliderFirst");
  second->SetPosition({5, 0, 0});
  second->AddComponent<SphereCollider>();
  second->AddComponent<Rigidbody>();
  player->Step(30);
  // Half a second under a gravity of 9.81 is a fall of about 1.2 units, so fewer steps would soon
  // miss this limit.
  EXPECT_LT(first->position().y, -1.0f);
  EXPECT_LT(second->position().y, -1.0f);
  // Without gravity the body keeps its velocity instead.
  Rigidbody* body = second->GetComponent<Rigidbody>();
  body->SetUseGravity(false);
  // This also replaces the downward speed gained so far; otherwise the body would go on sinking
  // without gravity.
  body->SetVelocity({1, 0, 0});
  const float y = second->position().y;
  player->Step(60);
  EXPECT_NEAR(second->position().y, y, 1e-3f);
  // One unit per second for 60 steps of 1/60 second takes x from 5 to 6.
  EXPECT_NEAR(second->position().x, 6.0f, 0.05f);
}

// The first collider keeps the body; a later one stays out of the world with a single warning that
// names both.
TEST_F(PhysicsScene, ABodyTakesOneColliderAndNamesTheOneLeftOut) {
  testing_support::LogCapture log;
  SphereCollider* first = Ball("Barrel", {0, 5, 0}, nullptr);
  auto* second = first->node()->AddComponent<BoxCollider>();
  EXPECT_TRUE(first->inWorld());
  EXPECT_FALSE(second->inWorld());
  EXPECT_EQ(log.Count(LogLevel::Warning, "BoxCollider on 'Barrel': its Rigidbody already has the SphereCollider"), 1);
  player->Step(30);
  EXPECT_LT(first->node()->position().y, 5.0f) << "the one body falls";
  // Without its collider the body can take the other one.
  first->SetEnabled(false);
  // The box was turned away when it was added, so Refresh makes it try again now that the sphere
  // has left the body.
  second->Refresh();
  EXPECT_TRUE(second->inWorld());
}

// The shapes are added with default fields and spoilt afterwards, so Refresh has to take a bad
// shape out of the world, not just refuse a new one.
TEST_F(PhysicsScene, ShapesWithBadSizesStayOutAndSayWhy) {
  testing_support::LogCapture log;
  auto* box = AddShape<BoxCollider>("Crate", {0, 0, 0});
  box->size = {-1, 1, 1};
  box->Refresh();
  auto* sphere = AddShape<SphereCollider>("Orb", {0, 0, 0});
  sphere->radius = 0;
  sphere->Refresh();
  auto* capsule = AddShape<CapsuleCollider>("Pillar", {0, 0, 0});
  capsule->direction = 3;
  capsule->Refresh();
  auto* good = AddShape<BoxCollider>("Good", {0, 0, 0});
  EXPECT_FALSE(box->inWorld());
  EXPECT_FALSE(sphere->inWorld());
  EXPECT_FALSE(capsule->inWorld());
  EXPECT_TRUE(good->inWorld());
  EXPECT_EQ(log.Count(LogLevel::Error, "BoxCollider on 'Crate': size must be positive"), 1);
  EXPECT_EQ(log.Count(LogLevel::Error, "SphereCollider on 'Orb': radius must be positive"), 1);
  EXPECT_EQ(log.Count(LogLevel::Error, "CapsuleCollider on 'Pillar': direction must be"), 1);
  // Nothing is checked after this; the world only has to step with the refused shapes still on
  // their nodes.
  player->Step(2);
}

}  // namespace
