#pragma once
// What the physics world asks of the simulation library, in the engine's own
// types. The Bullet side lives in a module of its own (module/bullet_backend.cpp,
// built as bc_physics_bullet.so beside the player) that a world opens when it
// is made, so a run without 3D physics never loads Bullet. The world keeps
// everything else: entries, layers, pairs and notices.
//
// Bodies carry the pointer the world gave them (`user`, its PhysicsEntry);
// the backend hands it back in pairs, hits and overlaps.
#include <vector>

#include "engine/math.h"
#include "engine/physics/collision.h"

namespace engine {

enum class BodyKind { Static, Kinematic, Dynamic };
enum class ForceMode;  // rigidbody.h

// A collision shape in world units, for the node's scale.
struct PhysicsShape {
  enum class Kind { Box, Sphere, Capsule };
  Kind kind = Kind::Box;
  Vec3 halfExtents;   // box
  float radius = 0;   // sphere and capsule
  float between = 0;  // capsule: the length between its cap centres
  int axis = 1;       // capsule: the axis it lies along, 0 x, 1 y, 2 z

  static PhysicsShape Box(Vec3 half) {
    PhysicsShape s;
    s.halfExtents = half;
    return s;
  }
  static PhysicsShape Sphere(float radius) {
    PhysicsShape s;
    s.kind = Kind::Sphere;
    s.radius = radius;
    return s;
  }
  static PhysicsShape Capsule(float radius, float between, int axis) {
    PhysicsShape s;
    s.kind = Kind::Capsule;
    s.radius = radius;
    s.between = between;
    s.axis = axis;
    return s;
  }
};

struct PhysicsBodyDesc {
  PhysicsShape shape;
  Vec3 position;
  Quat rotation;
  BodyKind kind = BodyKind::Static;
  float mass = 0;  // positive for dynamic bodies, 0 otherwise
  float linearDamping = 0, angularDamping = 0;
  bool freezeRotation = false;
  bool useGravity = true;
  bool trigger = false;  // no contact response
};

// A body in the backend's world; only the backend sees inside.
struct PhysicsBackendBody;

// Two bodies touching after a step, with the backend's record of their
// contact (valid until the next step or until either leaves).
struct PhysicsTouch {
  void* userA;
  void* userB;
  const void* manifold;
};

struct PhysicsHit {
  void* user;
  Vec3 point, normal;  // the normal is of unit length
  float fraction;      // of the way from the start to the end of the cast
};

// The world's rules, asked by the backend while it works.
class PhysicsRules {
 public:
  // Whether two bodies may touch at all (layers, kinds).
  virtual bool PairAllowed(const void* userA, const void* userB) const = 0;

 protected:
  ~PhysicsRules() = default;
};

// Which bodies a cast or overlap may report.
class PhysicsQueryFilter {
 public:
  virtual bool Accept(const void* user) const = 0;

 protected:
  ~PhysicsQueryFilter() = default;
};

class PhysicsBackend {
 public:
  virtual ~PhysicsBackend() = default;

  virtual Vec3 gravity() const = 0;
  virtual void SetGravity(Vec3 g) = 0;

  virtual PhysicsBackendBody* Add(const PhysicsBodyDesc& desc, void* user) = 0;
  // Takes the body out of the world and frees it.
  virtual void Remove(PhysicsBackendBody* body) = 0;
  // Asks the rules again about the body's pairs (its layer or the matrix changed).
  virtual void RefreshPairs(PhysicsBackendBody* body) = 0;
  // Puts the body at a pose: a static one moves, a kinematic one is carried
  // there by the next step, a dynamic one jumps there and wakes.
  virtual void SetPose(PhysicsBackendBody* body, Vec3 position, Quat rotation) = 0;
  // The pose of a body that is awake; false for one asleep.
  virtual bool ActivePose(const PhysicsBackendBody* body, Vec3& position, Quat& rotation) const = 0;

  virtual void Step(float dt) = 0;
  // The pairs with a contact point no further apart than `slop`.
  virtual void Touching(float slop, std::vector<PhysicsTouch>& out) = 0;
  // The contact points of a pair's record no further apart than `slop`, as
  // `self`'s side sees them; appended to `out`.
  virtual void Contacts(const void* manifold, const PhysicsBackendBody* self, float slop,
                        std::vector<ContactPoint>& out) const = 0;

  // Bodies (not static): velocities, forces and sleep.
  virtual Vec3 velocity(const PhysicsBackendBody* body) const = 0;
  virtual void SetVelocity(PhysicsBackendBody* body, Vec3 v) = 0;
  virtual Vec3 angularVelocity(const PhysicsBackendBody* body) const = 0;
  virtual void SetAngularVelocity(PhysicsBackendBody* body, Vec3 v) = 0;
  virtual void AddForce(PhysicsBackendBody* body, Vec3 force, ForceMode mode) = 0;
  virtual bool IsActive(const PhysicsBackendBody* body) const = 0;
  virtual void WakeUp(PhysicsBackendBody* body) = 0;

  // Casts from `from` to `to`.
  virtual bool Raycast(Vec3 from, Vec3 to, const PhysicsQueryFilter& filter, PhysicsHit& hit) const = 0;
  virtual void RaycastAll(Vec3 from, Vec3 to, const PhysicsQueryFilter& filter, std::vector<PhysicsHit>& hits) const = 0;
  virtual bool SphereCast(float radius, Vec3 from, Vec3 to, const PhysicsQueryFilter& filter, PhysicsHit& hit) const = 0;
  // A capsule along `axis` (cap centre to cap centre) of `radius`.
  virtual bool CapsuleCast(Vec3 axis, float radius, Vec3 from, Vec3 to, const PhysicsQueryFilter& filter,
                           PhysicsHit& hit) const = 0;
  // The bodies a sphere overlaps within `slop`, each once, in the order met.
  virtual void OverlapSphere(Vec3 center, float radius, float slop, const PhysicsQueryFilter& filter,
                             std::vector<void*>& users) const = 0;
};

// The module's one entry point: a new backend whose pair filter asks `rules`,
// or null when the module was built for another version of this interface.
constexpr int kPhysicsBackendVersion = 1;
constexpr const char* kPhysicsModuleFile = "bc_physics_bullet.so";
constexpr const char* kPhysicsBackendFactory = "bc_physics_backend_create";
using PhysicsBackendFactory = PhysicsBackend*(int version, const PhysicsRules* rules);

}  // namespace engine
