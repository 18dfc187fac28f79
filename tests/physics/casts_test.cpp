// Ray, sphere and overlap queries against a fixed scene.
#include "physics_fixture.h"

using namespace engine;
using namespace physicstest;

namespace {

// The scene is built once per test, so a test may move a shape without touching the others.
class Casts : public PhysicsScene {
 protected:
  Casts() {
    // Along +z from the origin: a trigger at 2, a box at 5 (layer 0), a sphere at 10 (layer 8).
    auto* trigger = AddShape<BoxCollider>("Trigger", {0, 0, 2});
    // The flag is set on a shape that already exists, so Refresh follows to apply it.
    trigger->isTrigger = true;
    trigger->Refresh();
    AddShape<BoxCollider>("Box", {0, 0, 5});
    auto* far = AddShape<SphereCollider>("Far", {0, 0, 10});
    // Layer 8 sets this sphere apart from the others, so the mask `1u << 8` finds it through the
    // box in front.
    far->node()->SetLayer(8);
    // One frame runs before the queries so that the world has taken in the new shapes.
    player->Step(1);
  }
};

// Distances are to the near face, half a unit before the centre: 1.5 for the trigger at 2, 4.5 for
// the box at 5, 9.5 for the sphere at 10.
struct RayCase {
  const char* name;
  Vec3 origin, direction;
  float maxDistance;
  uint32_t mask;
  QueryTriggerInteraction triggers;
  const char* hit;  // "" for none
  float distance;
};

TEST_F(Casts, RaycastTable) {
  // A direction of length 7 still gives 4.5, so distances are in world units, not multiples of the
  // direction. A zero direction finds nothing. The ray at x 0.8 passes the box, whose side is at
  // 0.5.
  const RayCase cases[] = {
      {"nearest solid", {0, 0, 0}, {0, 0, 1}, 100, kAllLayers, QueryTriggerInteraction::Ignore, "Box", 4.5f},
      {"unnormalised direction", {0, 0, 0}, {0, 0, 7}, 100, kAllLayers, QueryTriggerInteraction::Ignore, "Box", 4.5f},
      {"triggers asked for", {0, 0, 0}, {0, 0, 1}, 100, kAllLayers, QueryTriggerInteraction::Collide, "Trigger", 1.5f},
      {"mask without layer 0", {0, 0, 0}, {0, 0, 1}, 100, 1u << 8, QueryTriggerInteraction::Ignore, "Far", 9.5f},
      {"too short", {0, 0, 0}, {0, 0, 1}, 4, kAllLayers, QueryTriggerInteraction::Ignore, "", 0},
      {"pointing away", {0, 0, 0}, {0, 0, -1}, 100, kAllLayers, QueryTriggerInteraction::Ignore, "", 0},
      {"no direction", {0, 0, 0}, {0, 0, 0}, 100, kAllLayers, QueryTriggerInteraction::Ignore, "", 0},
      {"beside the box", {0.8f, 0, 0}, {0, 0, 1}, 100, kAllLayers, QueryTriggerInteraction::Ignore, "", 0},
  };
  for (const RayCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto hit = world->Raycast(c.origin, c.direction, c.maxDistance, c.mask, c.triggers);
    if (!*c.hit) {
      EXPECT_FALSE(hit.has_value());
      // Goes to the next row, since the checks below would read an empty optional.
      continue;
    }
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider->node()->name(), c.hit);
    EXPECT_NEAR(hit->distance, c.distance, 0.02f);
    // Each expected hit is on a side facing the origin, so the normal points back along -z.
    EXPECT_NEAR(hit->normal.z, -1.0f, 0.01f);
  }
}

TEST_F(Casts, RaycastAllIsNearestFirst) {
  // Asks for triggers and all layers, so the three shapes all count.
  auto hits = world->RaycastAll({0, 0, 0}, {0, 0, 1}, 100, kAllLayers, QueryTriggerInteraction::Collide);
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].collider->node()->name(), "Trigger");
  EXPECT_EQ(hits[1].collider->node()->name(), "Box");
  EXPECT_EQ(hits[2].collider->node()->name(), "Far");
}

TEST_F(Casts, SphereCastTouchesWhatTheRayMisses) {
  // The box's side is 0.3 from the sphere's path: a radius of 0.5 reaches it, 0.2 does not. The
  // trigger is just as close and comes first, so the answer "Box" also shows that triggers are
  // left out by default here. A radius of 0 finds nothing.
  auto hit = world->SphereCast({0.8f, 0, 0}, 0.5f, {0, 0, 1}, 100);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->collider->node()->name(), "Box");
  EXPECT_FALSE(world->SphereCast({0.8f, 0, 0}, 0.2f, {0, 0, 1}, 100, 1u).has_value());
  EXPECT_FALSE(world->SphereCast({0, 0, 0}, 0, {0, 0, 1}, 100).has_value());
}

TEST_F(Casts, OverlapSphereFindsTouchingColliders) {
  // The sphere covers z 2.3 to 4.7 and so reaches 0.2 into both the trigger, which ends at 2.5,
  // and the box, which starts at 4.5. Unlike SphereCast, the default here includes triggers.
  auto found = world->OverlapSphere({0, 0, 3.5f}, 1.2f);
  std::vector<std::string> names;
  for (Collider* c : found) names.push_back(c->node()->name());
  // Sorted so that the test does not depend on the order in which colliders are found.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Box", "Trigger"}));
  EXPECT_EQ(world->OverlapSphere({0, 0, 3.5f}, 1.2f, kAllLayers, QueryTriggerInteraction::Ignore).size(), 1u);
  EXPECT_TRUE(world->OverlapSphere({0, 50, 0}, 1).empty());
}

TEST_F(Casts, MovedStaticColliderIsFoundWhereItIsNow) {
  // From z 7 the near face is at 6.5; the old place would give 4.5. The frame after the move lets
  // the world take it in.
  Node::Find("Box")->SetPosition({0, 0, 7});
  player->Step(1);
  auto hit = world->Raycast({0, 0, 0}, {0, 0, 1}, 100);
  ASSERT_TRUE(hit.has_value());
  EXPECT_NEAR(hit->distance, 6.5f, 0.02f);
}

}  // namespace
