#pragma once
// A Rigidbody makes the colliders of its node move: dynamic bodies are moved
// by the simulation and written back to the node after each fixed step;
// kinematic bodies follow the node and push dynamic ones.
#include "engine/component.h"
#include "engine/math.h"

namespace engine {

class Collider;
struct PhysicsEntry;

enum class ForceMode { Force = 0, Impulse = 1, VelocityChange = 2, Acceleration = 3 };

class Rigidbody final : public Behaviour {
 public:
  const char* TypeName() const override { return "Rigidbody"; }

  // Read when the body is built; change them through the setters afterwards.
  float mass = 1.0f;
  bool isKinematic = false;
  bool useGravity = true;
  float drag = 0.0f;
  float angularDrag = 0.05f;
  bool freezeRotation = false;

  void SetMass(float m);
  void SetKinematic(bool kinematic);
  void SetUseGravity(bool use);

  Vec3 velocity() const;
  void SetVelocity(Vec3 v);
  Vec3 angularVelocity() const;
  void SetAngularVelocity(Vec3 v);
  void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
  // Teleports the body (and its node) to a world position.
  void MovePosition(Vec3 position);
  bool IsSleeping() const;
  void WakeUp();

  void OnEnable() override;
  void OnDisable() override;

 private:
  // The entry of the collider that is this body in the world, or null.
  PhysicsEntry* Body() const;
  void RebuildColliders();
};

}  // namespace engine
