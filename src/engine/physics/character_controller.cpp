/*
 * Sweeps a capsule through the physics world and turns what it meets into a new node position,
 * touch flags and a list of hits. SimpleMove adds gravity and calls Move; Move splits its motion
 * into up, across and down parts and runs Slide on each, which casts the capsule Segment works
 * out. The grounded state links successive calls: the last Move's result decides whether the next
 * may climb a step and whether SimpleMove's fall starts afresh. Listeners hear the hits once the
 * new state is stored.
 */
#include "engine/physics/character_controller.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "engine/node.h"
#include "engine/physics/physics_world.h"
#include "engine/player.h"

namespace engine {
namespace {

constexpr int kSlidePasses = 5;
constexpr float kDegreesToRadians = 0.017453292519943295f;

int Flag(CollisionFlags f) { return static_cast<int>(f); }

}  // namespace

std::optional<PhysicsShape> CharacterController::MakeShape(Vec3 scale, std::string& error) const {
  Vec3 bottom, top;
  float r = 0;
  // Any position would do, since only the radius and the distance between the cap centres are
  // used.
  Segment({0, 0, 0}, bottom, top, r);
  if (!(radius > 0) || !(height > 0) || !(r > 0) || !std::isfinite(r)) {
    error = "radius and height must be positive, got radius " + std::to_string(radius) + " and height " +
            std::to_string(height);
    return std::nullopt;
  }
  return PhysicsShape::Capsule(r, (top - bottom).Length(), 1);
}

void CharacterController::Segment(Vec3 position, Vec3& bottom, Vec3& top, float& r) const {
  const Vec3 scale = node() ? node()->lossyScale() : Vec3{1, 1, 1};
  r = radius * std::max(std::abs(scale.x), std::abs(scale.z));
  // Never shorter than its two caps: height 2 and radius 0.5 put the ends 0.5 below and above the
  // centre, while height 0.6 gives a sphere with both ends at the centre.
  const float h = std::max(height * std::abs(scale.y), 2 * r);
  const Vec3 c = position + center * scale;
  bottom = {c.x, c.y - h / 2 + r, c.z};
  top = {c.x, c.y + h / 2 - r, c.z};
}

bool CharacterController::Walkable(Vec3 normal) const {
  // The steeper the surface, the smaller its normal's y: a limit of 45 asks for about 0.707. The
  // small allowance keeps rounding from turning a slope exactly at the limit into a wall.
  return normal.y >= std::cos(std::clamp(slopeLimit, 0.0f, 90.0f) * kDegreesToRadians) - 1e-4f;
}

// Moves along `motion` until something is met, then along what was met, a
// few times over; a wall too steep to walk on is slid along level, so it is
// never climbed.
Vec3 CharacterController::Slide(Vec3 position, Vec3 motion, int& flags, std::vector<ControllerColliderHit>& hits) {
  PhysicsWorld* world = PhysicsWorld::Current();
  if (!world) return position + motion;
  for (int pass = 0; pass < kSlidePasses; ++pass) {
    const float distance = motion.Length();
    if (distance < 1e-6f) break;
    const Vec3 direction = motion * (1 / distance);
    Vec3 bottom, top;
    float r = 0;
    Segment(position, bottom, top, r);
    // The cast reaches skinWidth beyond the motion, so a surface just past its end still keeps its
    // gap: for a motion of 1 and a hit at 1.05, travel is 0.97.
    std::optional<RaycastHit> hit = world->CapsuleCast(bottom, top, r, direction, distance + skinWidth, layerMask,
                                                       QueryTriggerInteraction::Ignore, this);
    if (!hit) {
      position = position + motion;
      break;
    }
    // Already closer than the skin, the capsule stays put instead of being pushed backwards.
    const float travel = std::max(0.0f, hit->distance - skinWidth);
    position = position + direction * travel;
    const Vec3 n = hit->normal;
    if (Walkable(n)) {
      flags |= Flag(CollisionFlags::Below);
    } else if (n.y < -0.7f) {
      flags |= Flag(CollisionFlags::Above);
    } else {
      flags |= Flag(CollisionFlags::Sides);
    }
    hits.push_back({Handle<CharacterController>(this), hit->collider, hit->point, n, direction, distance});
    motion = motion - direction * travel;
    Vec3 slideAlong = n;
    // A steep normal loses its upward part here. Moving (-1, 0, 0) into normal (0.8, 0.6, 0) would
    // otherwise leave (-0.36, 0.48, 0), a climb; with (1, 0, 0) nothing is left.
    if (!Walkable(n) && n.y > 0) {
      const float level = std::sqrt(n.x * n.x + n.z * n.z);
      if (level > 1e-6f) slideAlong = {n.x / level, 0, n.z / level};
    }
    motion = motion - slideAlong * motion.Dot(slideAlong);
  }
  return position;
}

CollisionFlags CharacterController::Move(Vec3 motion) {
  Node* self = node();
  if (!self || !enabled()) return CollisionFlags::None;
  const Vec3 start = self->position();
  int flags = 0;
  hits_.clear();
  Vec3 position = start;
  if (motion.Length() >= minMoveDistance) {
    const Vec3 across{motion.x, 0, motion.z};
    // Up by the step height, across, then down again: a ledge no higher than
    // the step is climbed, flat ground ends where it began.
    float climbed = 0;
    if (grounded_ && stepOffset > 0 && across.Length() > 1e-6f) {
      int ignored = 0;
      std::vector<ControllerColliderHit> upHits;
      const float before = position.y;
      // Flags and hits of the lift are thrown away, so a ceiling met while stepping up is not
      // reported.
      position = Slide(position, {0, stepOffset, 0}, ignored, upHits);
      climbed = position.y - before;
    }
    position = Slide(position, across, flags, hits_);
    // Undoes only the height really gained: after a climb of 0.3, a motion.y of -0.05 goes down
    // 0.35.
    position = Slide(position, {0, motion.y - climbed, 0}, flags, hits_);
    self->SetPosition(position);
  }
  const Player* player = Player::Current();
  const float dt = player ? player->time().deltaTime : 0;
  // Taken from the distance covered, not the one asked for, so a blocked character reads as slow.
  velocity_ = dt > 0 ? (position - start) * (1 / dt) : Vec3{};
  flags_ = static_cast<CollisionFlags>(flags);
  grounded_ = (flags & Flag(CollisionFlags::Below)) != 0;
  // Listeners may move or destroy things: they hear a copy of the hits.
  const std::vector<ControllerColliderHit> hits = hits_;
  for (const ControllerColliderHit& hit : hits) {
    for (size_t i = 0; i < self->componentCount(); ++i)
      if (auto* listener = dynamic_cast<ControllerHitListener*>(self->GetComponentAt(i)))
        listener->OnControllerColliderHit(hit);
    if (onColliderHit) onColliderHit(hit);
  }
  return flags_;
}

bool CharacterController::SimpleMove(Vec3 speed) {
  const Player* player = Player::Current();
  const float dt = player ? player->time().deltaTime : 0;
  PhysicsWorld* world = PhysicsWorld::Current();
  const float gravity = world ? world->gravity().y : -9.81f;
  // On the ground the fall restarts from one frame's gravity; in the air it builds up, at 0.02 s a
  // frame -0.196, then -0.392.
  fallSpeed_ = grounded_ ? gravity * dt : fallSpeed_ + gravity * dt;
  Move({speed.x * dt, fallSpeed_ * dt, speed.z * dt});
  if (grounded_) fallSpeed_ = 0;
  return grounded_;
}

}  // namespace engine
