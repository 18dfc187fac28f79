#pragma once
// What the physics world reports: contact records, cast hits and the notices
// behaviours receive.
#include <vector>

#include "engine/math.h"
#include "engine/object.h"

namespace engine {

class Collider;
class Rigidbody;
class Node;

struct ContactPoint {
  Vec3 point;             // world position on the other collider's surface
  Vec3 normal;            // points from the other collider toward this one
  float separation = 0;   // negative while the shapes overlap
};

// One side's view of a contact: the record handed to the behaviours of one of
// the two objects, describing the other.
struct Collision {
  Handle<Collider> collider;    // the other collider; reads null once destroyed
  Handle<Rigidbody> rigidbody;  // the other collider's body, when it has one
  Handle<Node> gameObject;      // the other collider's node
  Vec3 relativeVelocity;        // the other's velocity minus this one's, as the step began
  std::vector<ContactPoint> contacts;
};

struct RaycastHit {
  Handle<Collider> collider;
  Vec3 point;
  Vec3 normal;
  float distance = 0;
};

// Behaviours (or other components) that implement this hear the contacts and
// trigger overlaps of their node's colliders, once per fixed step.
class PhysicsListener {
 public:
  virtual ~PhysicsListener() = default;
  virtual void OnCollisionEnter(const Collision&) {}
  virtual void OnCollisionStay(const Collision&) {}
  virtual void OnCollisionExit(const Collision&) {}
  // `other` is null when the other collider was destroyed (exits only).
  virtual void OnTriggerEnter(Collider* other) {}
  virtual void OnTriggerStay(Collider* other) {}
  virtual void OnTriggerExit(Collider* other) {}
};

}  // namespace engine
