// The character controller walking through small scenes: ground, walls,
// slopes and ledges, frame by frame.
#include "engine/physics/character_controller.h"

#include <cmath>

#include "physics_fixture.h"

using namespace engine;

namespace {

// Records the name of each collider hit in the order of the calls, so `back()` is the latest; "-"
// stands for a hit without a collider.
class HitCounter final : public Behaviour, public ControllerHitListener {
 public:
  const char* TypeName() const override { return "HitCounter"; }
  void OnControllerColliderHit(const ControllerColliderHit& hit) override {
    names.push_back(hit.collider ? hit.collider->node()->name() : "-");
  }
  std::vector<std::string> names;
};

class ControllerScene : public physicstest::PhysicsScene {
 protected:
  // The hero's centre is at 1.6 with half a height of 0.9, so its feet start at 0.7, which is 0.2
  // above the ground's top at 0.5. It therefore begins in the air.
  ControllerScene() {
    Ground(nullptr);
    Node* n = Node::Create("Hero");
    n->SetPosition({0, 1.6f, 0});
    hits = n->AddComponent<HitCounter>();
    controller = n->AddComponent<CharacterController>();
    controller->radius = 0.4f;
    controller->height = 1.8f;
    player->Step(1);
  }
  // A box of `size` turned `tilt` degrees about z, its low end at (x0, 0.5).
  BoxCollider* Ramp(const std::string& name, float x0, float tilt, Vec3 size) {
    const float t = tilt * 3.14159265f / 180;
    // Goes half the length along the slope from the low end, then down by half the thickness so
    // that the upper face starts near the ground's top. For 30 degrees, x0 0.5 and size 8 by 0.2,
    // the centre is about (3.96, 2.4).
    const Vec3 centre{x0 + size.x / 2 * std::cos(t), 0.5f + size.x / 2 * std::sin(t) - size.y / 2, 0};
    auto* box = AddShape<BoxCollider>(name, centre);
    box->node()->SetRotation(Quat::Euler(0, 0, tilt));
    box->size = size;
    // Rotation and size are set after the shape was added, so Refresh and a frame are needed
    // before the controller can meet the ramp as it now is.
    box->Refresh();
    player->Step(1);
    return box;
  }
  // 0.9 is half the height of 1.8 set in the constructor; the two must change together.
  float Feet() const { return controller->node()->position().y - 0.9f; }
  // `perFrame` is a distance for each frame, not a speed. The small downward part presses the
  // controller onto the ground, so contact is renewed on each move; a zero walk therefore lets it
  // settle.
  void Walk(Vec3 perFrame, int frames) {
    for (int i = 0; i < frames; ++i) {
      controller->Move({perFrame.x, perFrame.y - 0.05f, perFrame.z});  // gravity's share
      player->Step(1);
    }
  }
  HitCounter* hits;
  CharacterController* controller;
};

TEST_F(ControllerScene, FallsOntoTheGroundAndStandsThere) {
  EXPECT_FALSE(controller->isGrounded());
  // The limit of 120 frames ends the loop if it never lands, and the ASSERT below then reports it.
  for (int i = 0; i < 120 && !controller->isGrounded(); ++i) {
    controller->SimpleMove({0, 0, 0});
    player->Step(1);
  }
  ASSERT_TRUE(controller->isGrounded());
  EXPECT_NEAR(Feet(), 0.5f, controller->skinWidth + 0.02f) << "stands on the ground's top, a skin above it";
  EXPECT_EQ(hits->names.back(), "Ground");
  // 20 frames of 0.05 should cover exactly 1.0.
  Walk({0.05f, 0, 0}, 20);
  EXPECT_TRUE(controller->isGrounded());
  EXPECT_NEAR(controller->node()->position().x, 1.0f, 0.01f) << "flat ground does not slow a walk";
  EXPECT_NEAR(Feet(), 0.5f, controller->skinWidth + 0.02f);
  // Masked, because other sides may be reported in the same flags.
  EXPECT_EQ(static_cast<int>(controller->collisionFlags()) & static_cast<int>(CollisionFlags::Below),
            static_cast<int>(CollisionFlags::Below));
}

TEST_F(ControllerScene, AWallStopsItAndItSlidesAlong) {
  // Forty frames move it down by up to 2 units, far more than the 0.2 gap, so it stands before the
  // wall appears.
  Walk({0, 0, 0}, 40);
  auto* wall = AddShape<BoxCollider>("Wall", {2.5f, 2, 0});
  // A width of 1 around x 2.5 puts the near face at 2.0, so a radius of 0.4 lets the centre get to
  // 1.6.
  wall->size = {1, 3, 10};
  wall->Refresh();
  player->Step(1);
  // Unhindered this walk would end at x 3.0, well into the wall; along z it covers 60 * 0.02 =
  // 1.2.
  Walk({0.05f, 0, 0.02f}, 60);
  const Vec3 p = controller->node()->position();
  EXPECT_LE(p.x, 2.0f - 0.4f + 0.01f) << "never inside the wall";
  EXPECT_GT(p.x, 2.0f - 0.4f - controller->skinWidth - 0.05f) << "walked up to it";
  EXPECT_NEAR(p.z, 1.2f, 0.05f) << "the sideways part of the walk goes on along the wall";
  EXPECT_NE(std::find(hits->names.begin(), hits->names.end(), "Wall"), hits->names.end());
}

TEST_F(ControllerScene, SlopesAndLedgesAsSteepAsAllowed) {
  struct Case {
    const char* what;
    float tilt;  // 0: a ledge of `size.y` instead of a ramp
    Vec3 size;
    bool climbed;
  };
  const Case cases[] = {
      {"a 30 degree ramp is walked up", 30, {8, 0.2f, 6}, true},
      {"a 60 degree ramp is a wall", 60, {8, 0.2f, 6}, false},
      {"a ledge lower than the step is stepped onto", 0, {4, 0.2f, 6}, true},
      {"a ledge higher than the step stops it", 0, {4, 0.6f, 6}, false},
  };
  for (const Case& c : cases) {
    // Each case starts again from the same place, to the left of the obstacle, and settles first.
    controller->node()->SetPosition({-1, 1.6f, 0});
    Walk({0, 0, 0}, 40);
    BoxCollider* obstacle = nullptr;
    if (c.tilt > 0) {
      obstacle = Ramp("Obstacle", 0.5f, c.tilt, c.size);
    } else {
      // Four units wide around x 2.5, the ledge starts at x 0.5, where the ramps start too.
      obstacle = AddShape<BoxCollider>("Obstacle", {2.5f, 0.5f + c.size.y / 2, 0});
      obstacle->size = c.size;
      obstacle->Refresh();
      player->Step(1);
    }
    // 80 frames of 0.04 are 3.2 units, enough to get from x -1 well past the obstacle's edge at
    // 0.5.
    Walk({0.04f, 0, 0}, 80);
    // The threshold of 0.65 lies above feet resting on the ground and below the lower ledge's top
    // at 0.7.
    const bool up = Feet() > 0.5f + 0.15f;
    EXPECT_EQ(up, c.climbed) << c.what << ": feet at " << Feet() << ", x " << controller->node()->position().x;
    // Removed, with a frame to take effect, so that the next case does not meet two obstacles.
    obstacle->node()->Destroy();
    player->Step(1);
  }
}

TEST_F(ControllerScene, OwnCapsuleIsNotMetAndScriptsHearHits) {
  int heard = 0;
  controller->onColliderHit = [&](ControllerColliderHit hit) {
    ++heard;
    EXPECT_EQ(hit.controller.Get(), controller);
  };
  Walk({0, 0, 0}, 40);
  EXPECT_GT(heard, 0);
  const Vec3 p = controller->node()->position();
  // Ends 0.5 from the centre plus a radius of 0.4 give the controller's own height of 1.8. The
  // cast starts inside its capsule, so the last argument has to leave it out for the result to be
  // empty.
  auto hit = world->CapsuleCast(p + Vec3{0, -0.5f, 0}, p + Vec3{0, 0.5f, 0}, 0.4f, {1, 0, 0}, 5, kAllLayers,
                                QueryTriggerInteraction::Ignore, controller);
  EXPECT_FALSE(hit.has_value()) << "nothing but its own capsule stands beside it";
  // Starts 3 units to the left and names no controller to leave out, so the sweep of 5 meets the
  // capsule after about 3 - 0.4 - 0.4 = 2.2.
  auto self = world->CapsuleCast(p + Vec3{-3, -0.5f, 0}, p + Vec3{-3, 0.5f, 0}, 0.4f, {1, 0, 0}, 5);
  ASSERT_TRUE(self.has_value()) << "others meet it as a capsule";
  EXPECT_EQ(self->collider.Get(), controller);
}

}  // namespace
