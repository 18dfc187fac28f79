#pragma once
// Colliders give a node a shape in the physics world: a static obstacle on
// their own, a body's shape with a Rigidbody on the same node, a trigger
// volume with isTrigger. Fields are set before the collider is enabled (by a
// template or a script); changing them later takes effect through Refresh.
#include <optional>
#include <string>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/physics/physics_backend.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;
struct PhysicsEntry;

class Collider : public Behaviour {
 public:
  bool isTrigger = false;
  Vec3 center;  // in the node's local space

  // The Rigidbody on the same node, or null for a static collider.
  Rigidbody* attachedRigidbody() const;
  // Rebuilds the shape and body after fields changed.
  void Refresh();
  // False while the collider is not in a physics world (disabled, or its
  // fields were rejected).
  bool inWorld() const { return entry_ != nullptr; }

  void OnEnable() override;
  void OnDisable() override;

  // The shape for the node's scale, or none with `error` saying which field
  // is wrong.
  virtual std::optional<PhysicsShape> MakeShape(Vec3 scale, std::string& error) const = 0;

 private:
  friend class PhysicsWorld;
  friend class Rigidbody;
  PhysicsWorld* world_ = nullptr;
  PhysicsEntry* entry_ = nullptr;
  bool live_ = false;  // between OnEnable and OnDisable
};

class BoxCollider final : public Collider {
 public:
  const char* TypeName() const override { return "BoxCollider"; }
  Vec3 size{1, 1, 1};
  std::optional<PhysicsShape> MakeShape(Vec3 scale, std::string& error) const override;
};

class SphereCollider final : public Collider {
 public:
  const char* TypeName() const override { return "SphereCollider"; }
  float radius = 0.5f;
  std::optional<PhysicsShape> MakeShape(Vec3 scale, std::string& error) const override;
};

class CapsuleCollider final : public Collider {
 public:
  const char* TypeName() const override { return "CapsuleCollider"; }
  float radius = 0.5f;
  float height = 2.0f;  // end to end, caps included
  int direction = 1;    // the axis the capsule lies along: 0 x, 1 y, 2 z
  std::optional<PhysicsShape> MakeShape(Vec3 scale, std::string& error) const override;
};

}  // namespace engine
