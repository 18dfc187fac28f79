/*
 * Puts colliders into the physics world and takes them out as they are enabled and disabled, and
 * works out each kind's shape from its fields and the node's scale. Refresh applies changed fields
 * by removing the collider and adding it again. Each MakeShape refuses sizes that are not positive
 * and finite, giving the reason in error.
 */
#include "engine/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "engine/node.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace engine {
namespace {

bool Positive(float v) { return v > 0 && std::isfinite(v); }

std::string Text(Vec3 v) {
  return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

}  // namespace

Rigidbody* Collider::attachedRigidbody() const {
  Rigidbody* rb = node() ? node()->GetComponent<Rigidbody>() : nullptr;
  // A disabled Rigidbody counts as none, which makes the collider static.
  return rb && rb->enabled() ? rb : nullptr;
}

void Collider::OnEnable() {
  live_ = true;
  if (PhysicsWorld* w = PhysicsWorld::Current()) w->Add(*this);
}

void Collider::OnDisable() {
  live_ = false;
  // Leaves the world it was added to, whichever one is current by now.
  if (world_) world_->Remove(*this);
}

void Collider::Refresh() {
  // Chosen before the removal, so the collider returns to the world it was in.
  PhysicsWorld* w = world_ ? world_ : PhysicsWorld::Current();
  if (!w) return;
  if (world_) world_->Remove(*this);
  // A disabled collider is not put back; OnEnable will add it with the new fields.
  if (live_) w->Add(*this);
}

std::optional<PhysicsShape> BoxCollider::MakeShape(Vec3 scale, std::string& error) const {
  if (!Positive(size.x) || !Positive(size.y) || !Positive(size.z)) {
    error = "size must be positive in every axis, got " + Text(size);
    return std::nullopt;
  }
  // Checked again after scaling, since a scale of zero on one axis flattens a valid size.
  const Vec3 half = size * scale * 0.5f;
  if (!Positive(half.x) || !Positive(half.y) || !Positive(half.z)) {
    error = "the node's scale " + Text(scale) + " flattens the box";
    return std::nullopt;
  }
  return PhysicsShape::Box(half);
}

std::optional<PhysicsShape> SphereCollider::MakeShape(Vec3 scale, std::string& error) const {
  // A sphere cannot stretch, so the largest axis wins: radius 0.5 under scale (1, 3, 2) becomes
  // 1.5.
  const float r = radius * std::max({scale.x, scale.y, scale.z});
  if (!Positive(radius) || !Positive(r)) {
    error = "radius must be positive, got " + std::to_string(radius);
    return std::nullopt;
  }
  return PhysicsShape::Sphere(r);
}

std::optional<PhysicsShape> CapsuleCollider::MakeShape(Vec3 scale, std::string& error) const {
  if (direction < 0 || direction > 2) {
    error = "direction must be 0 (x), 1 (y) or 2 (z), got " + std::to_string(direction);
    return std::nullopt;
  }
  const float axisScale[3] = {scale.x, scale.y, scale.z};
  // The two axes beside the capsule's own: for direction 1 these are z and x.
  const float across = std::max(axisScale[(direction + 1) % 3], axisScale[(direction + 2) % 3]);
  const float r = radius * across;
  // At least the diameter, so the length between cap centres cannot turn negative.
  const float h = std::max(height * axisScale[direction], 2 * r);
  if (!Positive(radius) || !Positive(height) || !Positive(r)) {
    error = "radius and height must be positive, got radius " + std::to_string(radius) + " and height " +
            std::to_string(height);
    return std::nullopt;
  }
  // Bullet's capsules take the length between the cap centres.
  return PhysicsShape::Capsule(r, h - 2 * r, direction);
}

}  // namespace engine
