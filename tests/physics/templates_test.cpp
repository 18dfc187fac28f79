// Node templates carry colliders and bodies; bad ones load what they can.
#include "engine/physics/physics_types.h"
#include "engine/templates/node_template.h"
#include "physics_fixture.h"
#include "support/log_capture.h"

using namespace engine;
using namespace physicstest;

namespace {

TEST_F(PhysicsScene, TemplatesBuildCollidersAndBodiesWithTheirFields) {
  // The type names in the JSON must be registered before the template is used, or its colliders
  // and bodies would be unknown.
  RegisterPhysicsTemplateTypes();
  auto t = NodeTemplate::Parse(R"({"root": {"name": "Yard",
    "children": [
      {"name": "Floor", "components": [{"type": "BoxCollider", "fields": {"size": [20, 1, 20]}}]},
      {"name": "Barrel", "position": [0, 3, 0], "components": [
        {"type": "Rigidbody", "fields": {"mass": 4, "drag": 0.1}},
        {"type": "CapsuleCollider", "fields": {"radius": 0.4, "height": 1.2, "direction": "Y"}}]},
      {"name": "Gate", "position": [6, 0, 0], "components": [
        {"type": "SphereCollider", "fields": {"isTrigger": true, "radius": 2, "center": [0, 1, 0]}}]}]}})",
                               "yard");
  ASSERT_NE(t, nullptr);
  Node* root = Instantiate(*t);
  ASSERT_NE(root, nullptr);
  auto* barrel = root->FindChild("Barrel")->GetComponent<Rigidbody>();
  ASSERT_NE(barrel, nullptr);
  EXPECT_EQ(barrel->mass, 4);
  auto* gate = root->FindChild("Gate")->GetComponent<SphereCollider>();
  EXPECT_TRUE(gate->isTrigger);
  EXPECT_TRUE(gate->inWorld());
  // Floor, barrel and gate count one each: the trigger is included, the Rigidbody is not a
  // collider, and the root has none.
  EXPECT_EQ(world->colliderCount(), 3u);
  // Two seconds let the barrel fall from 3 and settle before its height is read.
  player->Step(120);
  // The capsule (0.6 from its centre to its end) rests on the floor's top at 0.5.
  EXPECT_NEAR(barrel->node()->position().y, 1.1f, 0.05f);
  // The query has to ask for triggers explicitly. The floor reaches from -10 to 10, so it also
  // lies under this ray; a query that skipped the gate would hit the floor's top at 0.5 instead.
  auto hit = world->Raycast({6, 10, 0}, {0, -1, 0}, 20, kAllLayers, QueryTriggerInteraction::Collide);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->collider.Get(), gate) << "the trigger sphere, raised by its centre";
  // The centre offset of 1 plus the radius of 2 puts the sphere's top at 3.
  EXPECT_NEAR(hit->point.y, 3.0f, 0.02f);
}

// Four children are bad in different ways: a size the collider refuses, an unknown type, an
// unknown direction name, and text where a number belongs. The last one is good.
TEST_F(PhysicsScene, BadCollidersInTemplatesAreNamedAndTheRestLoads) {
  RegisterPhysicsTemplateTypes();
  // Capture starts before Parse, so complaints from parsing and from Instantiate are both seen.
  testing_support::LogCapture log;
  auto t = NodeTemplate::Parse(R"({"root": {"name": "Broken",
    "children": [
      {"name": "Crate", "components": [{"type": "BoxCollider", "fields": {"size": [-1, 1, 1]}}]},
      {"name": "Statue", "components": [{"type": "MeshCollider", "fields": {"mesh": "statue"}}]},
      {"name": "Pillar", "components": [{"type": "CapsuleCollider", "fields": {"direction": "W"}}]},
      {"name": "Ball", "components": [{"type": "SphereCollider", "fields": {"radius": "big"}}]},
      {"name": "Floor", "components": [{"type": "BoxCollider", "fields": {"size": [5, 1, 5]}}]}]}})",
                               "broken");
  ASSERT_NE(t, nullptr);
  Node* root = Instantiate(*t);
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(log.Contains("BoxCollider on 'Crate': size must be positive"));
  EXPECT_TRUE(log.Contains("MeshCollider")) << "an unknown shape is named";
  EXPECT_TRUE(log.Contains("direction"));
  EXPECT_TRUE(log.Contains("radius"));
  // The component exists, bad size and all; it is only kept out of the world.
  EXPECT_FALSE(root->FindChild("Crate")->GetComponent<BoxCollider>()->inWorld());
  EXPECT_TRUE(root->FindChild("Floor")->GetComponent<BoxCollider>()->inWorld());
  EXPECT_TRUE(root->FindChild("Ball")->GetComponent<SphereCollider>()->inWorld()) << "keeps its default radius";
  // A bad component does not cost its node: Statue is still there although its collider type is
  // unknown.
  EXPECT_EQ(root->childCount(), 5u);
  player->Step(2);
}

}  // namespace
