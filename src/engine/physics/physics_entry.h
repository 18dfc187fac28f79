#pragma once
// Inside the physics world: what it keeps per collider. The body itself is
// the backend's (physics_backend.h).
#include <memory>
#include <utility>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/physics/physics_backend.h"

namespace engine {

class Collider;
class Rigidbody;
class Component;
class Behaviour;
class PhysicsListener;

struct PhysicsEntry {
  uint64_t id = 0;  // never reused, so pair keys outlive freed entries safely
  Collider* collider = nullptr;
  ObjectRef colliderRef;
  ObjectRef nodeRef;
  ObjectRef bodyRef;  // the Rigidbody, when there is one
  BodyKind kind = BodyKind::Static;
  bool trigger = false;
  int layer = 0;
  PhysicsBackend* backend = nullptr;   // the world's
  PhysicsBackendBody* body = nullptr;  // owned by the world, freed through the backend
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

  bool hasBody() const { return kind != BodyKind::Static; }  // a Rigidbody's, not a static collider
};

}  // namespace engine
