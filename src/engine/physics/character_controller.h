#pragma once
// A character moved by its script rather than by forces: Move slides a
// capsule through the world, stopping at what it meets, climbing slopes up
// to slopeLimit and gliding along walls, and reports where it touched.
// Other bodies meet it as a static capsule.
#include <cstdint>
#include <vector>

#include "engine/delegate.h"
#include "engine/physics/collider.h"

namespace engine {

class CharacterController;

// Which sides of the capsule touched something during the last Move.
enum class CollisionFlags : int { None = 0, Sides = 1, Above = 2, Below = 4 };

// One thing the capsule ran into during a Move.
struct ControllerColliderHit {
  Handle<CharacterController> controller;
  Handle<Collider> collider;
  Vec3 point, normal;
  Vec3 moveDirection;
  float moveLength = 0;
};

// Behaviours on the controller's node that implement this hear its hits.
class ControllerHitListener {
 public:
  virtual ~ControllerHitListener() = default;
  virtual void OnControllerColliderHit(const ControllerColliderHit& hit) = 0;
};

class CharacterController final : public Collider {
 public:
  const char* TypeName() const override { return "CharacterController"; }

  float radius = 0.5f;
  float height = 2.0f;        // end to end, caps included, along the node's y axis
  float slopeLimit = 45.0f;   // degrees: steeper surfaces are walls
  float stepOffset = 0.3f;    // ledges up to this high are stepped onto
  float skinWidth = 0.08f;    // the gap kept to what it touches
  float minMoveDistance = 0.001f;
  uint32_t layerMask = 0xFFFFFFFFu;

  // Scripts' handler for the hits of a Move, after the behaviours' notices.
  Delegate<void(ControllerColliderHit)> onColliderHit;

  // Moves by `motion` (world units, this frame); returns what it touched.
  CollisionFlags Move(Vec3 motion);
  // Moves at `speed` (units per second, y ignored) for this frame's time with
  // gravity; returns whether it stands on the ground afterwards.
  bool SimpleMove(Vec3 speed);

  bool isGrounded() const { return grounded_; }
  CollisionFlags collisionFlags() const { return flags_; }
  Vec3 velocity() const { return velocity_; }

  std::optional<PhysicsShape> MakeShape(Vec3 scale, std::string& error) const override;

 private:
  // The capsule's segment ends in world space with the node at `position`.
  void Segment(Vec3 position, Vec3& bottom, Vec3& top, float& r) const;
  bool Walkable(Vec3 normal) const;
  // One collide-and-slide pass; appends hits.
  Vec3 Slide(Vec3 position, Vec3 motion, int& flags, std::vector<ControllerColliderHit>& hits);

  bool grounded_ = false;
  CollisionFlags flags_ = CollisionFlags::None;
  Vec3 velocity_;
  float fallSpeed_ = 0;  // SimpleMove's gravity
  std::vector<ControllerColliderHit> hits_;
};

}  // namespace engine
