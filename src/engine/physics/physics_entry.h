#pragma once
// Inside the physics world: what it keeps per collider. Only the physics
// .cpp files include Bullet.
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <utility>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"

namespace engine {

class Collider;
class Rigidbody;
class Component;
class Behaviour;
class PhysicsListener;

enum class BodyKind { Static, Kinematic, Dynamic };

struct PhysicsEntry {
  uint64_t id = 0;  // never reused, so pair keys outlive freed entries safely
  Collider* collider = nullptr;
  ObjectRef colliderRef;
  ObjectRef nodeRef;
  ObjectRef bodyRef;  // the Rigidbody, when there is one
  BodyKind kind = BodyKind::Static;
  bool trigger = false;
  int layer = 0;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btDefaultMotionState> motion;
  std::unique_ptr<btCollisionObject> object;  // a btRigidBody unless static
  // The collider's world pose as last exchanged with the node, to notice moves.
  Vec3 syncedPosition;
  Quat syncedRotation;
  Vec3 velocityBefore;
  // The node's listeners as found at componentsVersion `listenersVersion`.
  struct Listener {
    Component* component;
    PhysicsListener* listener;
    Behaviour* behaviour;  // null for plain components
  };
  std::vector<Listener> listeners;
  uint32_t listenersVersion = 0;
  bool listenersKnown = false;  // at the start of the step: what contacts report as the closing speed

  btRigidBody* body() const { return kind == BodyKind::Static ? nullptr : static_cast<btRigidBody*>(object.get()); }
};

inline btVector3 ToBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Quat FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

}  // namespace engine
