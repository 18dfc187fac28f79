// The physics backend over Bullet, built as a module of its own
// (bc_physics_bullet.so) that the engine opens the first time a physics world
// is made. It sees only the interface in physics_backend.h and Bullet: it
// must not call into the engine, whose code it is not linked with.
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/physics/physics_backend.h"
#include "engine/physics/rigidbody.h"

// Members are destroyed in reverse order, so the object goes before the motion state and shape it
// points to.
struct engine::PhysicsBackendBody {
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btDefaultMotionState> motion;
  std::unique_ptr<btCollisionObject> object;  // a btRigidBody unless static
  BodyKind kind = BodyKind::Static;

  // The cast relies on Add making a btRigidBody for every kind but Static. The velocity and force
  // methods use the result without a null test, so they must not be called for static bodies.
  btRigidBody* rigid() const { return kind == BodyKind::Static ? nullptr : static_cast<btRigidBody*>(object.get()); }
};

namespace engine {
namespace {

btVector3 ToBt(Vec3 v) { return {v.x, v.y, v.z}; }
Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion ToBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
Quat FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

void* UserOf(const btCollisionObject* o) { return o ? o->getUserPointer() : nullptr; }

// An axis other than 0 or 2 gives Bullet's plain capsule, which lies along y. An unknown kind
// gives null.
std::unique_ptr<btCollisionShape> MakeShape(const PhysicsShape& s) {
  switch (s.kind) {
    case PhysicsShape::Kind::Box: return std::make_unique<btBoxShape>(ToBt(s.halfExtents));
    case PhysicsShape::Kind::Sphere: return std::make_unique<btSphereShape>(s.radius);
    case PhysicsShape::Kind::Capsule:
      if (s.axis == 0) return std::make_unique<btCapsuleShapeX>(s.radius, s.between);
      if (s.axis == 2) return std::make_unique<btCapsuleShapeZ>(s.radius, s.between);
      return std::make_unique<btCapsuleShape>(s.radius, s.between);
  }
  return nullptr;
}

// Once installed, this replaces Bullet's own group and mask test, leaving the engine's rules to
// decide which pairs are considered.
struct PairFilter final : btOverlapFilterCallback {
  const PhysicsRules* rules = nullptr;
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    const void* a = UserOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
    const void* b = UserOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
    // The rules know objects only by their user pointers, so a pair lacking one is let through.
    if (!a || !b) return true;
    return rules->PairAllowed(a, b);
  }
};

// Queries are stricter than PairFilter: an object without a user pointer is never met, as there
// would be nothing to report for it.
bool Accepts(const PhysicsQueryFilter& filter, const btBroadphaseProxy* p) {
  const void* user = UserOf(static_cast<const btCollisionObject*>(p->m_clientObject));
  return user && filter.Accept(user);
}

// A ray or sweep result of Bullet's that meets only what the filter accepts.
template <class Result>
struct Filtered final : Result {
  Filtered(const btVector3& from, const btVector3& to, const PhysicsQueryFilter& f) : Result(from, to), filter(f) {}
  bool needsCollision(btBroadphaseProxy* p) const override { return Accepts(filter, p); }
  // Held by reference, so the filter must outlive the result; here both last for a single query.
  const PhysicsQueryFilter& filter;
};
using ClosestRay = Filtered<btCollisionWorld::ClosestRayResultCallback>;
using AllRays = Filtered<btCollisionWorld::AllHitsRayResultCallback>;
using ClosestSweep = Filtered<btCollisionWorld::ClosestConvexResultCallback>;

struct Overlaps final : btCollisionWorld::ContactResultCallback {
  Overlaps(const PhysicsQueryFilter& f, float s, std::vector<void*>& out) : filter(f), slop(s), found(out) {}
  bool needsCollision(btBroadphaseProxy* p) const override { return Accepts(filter, p); }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper* w1, int, int) override {
    // A positive distance is a gap, so shapes up to slop apart still count as overlapping.
    if (cp.getDistance() > slop) return 0;
    // Both sides are looked at because the probe may be either one; it has no user pointer and
    // drops out. The search keeps an object with several contact points from being listed twice.
    for (const btCollisionObjectWrapper* w : {w0, w1}) {
      void* user = UserOf(w->getCollisionObject());
      if (user && std::find(found.begin(), found.end(), user) == found.end()) found.push_back(user);
    }
    return 0;
  }
  const PhysicsQueryFilter& filter;
  float slop;
  std::vector<void*>& found;
};

// Shared ending of the single-hit queries. On false, hit is left as it was. The last value is a
// fraction of the path, not a length: a hit 2.5 units along a 10 unit ray gives 0.25.
template <class Callback>
bool Nearest(const Callback& cb, const btCollisionObject* object, PhysicsHit& hit) {
  if (!cb.hasHit()) return false;
  void* user = UserOf(object);
  if (!user) return false;
  hit = {user, FromBt(cb.m_hitPointWorld), FromBt(cb.m_hitNormalWorld.normalized()), cb.m_closestHitFraction};
  return true;
}

class BulletBackend final : public PhysicsBackend {
 public:
  // Only the pointer to the rules is kept, so they must live as long as the backend does.
  explicit BulletBackend(const PhysicsRules* rules) {
    filter_.rules = rules;
    world_.getPairCache()->setOverlapFilterCallback(&filter_);
    world_.setGravity(btVector3(0, -9.81f, 0));
  }

  Vec3 gravity() const override { return FromBt(world_.getGravity()); }
  void SetGravity(Vec3 g) override { world_.setGravity(ToBt(g)); }

  // Builds the shape first, then the object that uses it, and enters it into the world last, once
  // its flags and user pointer are set. The returned body stays valid until Remove deletes it.
  PhysicsBackendBody* Add(const PhysicsBodyDesc& d, void* user) override {
    auto b = std::make_unique<PhysicsBackendBody>();
    b->kind = d.kind;
    b->shape = MakeShape(d.shape);
    const btTransform pose(ToBt(d.rotation), ToBt(d.position));
    if (d.kind != BodyKind::Static) {
      btVector3 inertia(0, 0, 0);
      // Without mass the inertia stays zero, which Bullet takes as a body that forces cannot move.
      if (d.mass > 0) b->shape->calculateLocalInertia(d.mass, inertia);
      b->motion = std::make_unique<btDefaultMotionState>(pose);
      btRigidBody::btRigidBodyConstructionInfo info(d.mass, b->motion.get(), b->shape.get(), inertia);
      info.m_linearDamping = d.linearDamping;
      info.m_angularDamping = d.angularDamping;
      auto body = std::make_unique<btRigidBody>(info);
      if (d.kind == BodyKind::Kinematic) {
        body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        // Bullet reads a kinematic body's motion state only while the body is awake; asleep, it
        // would miss the poses SetPose writes.
        body->setActivationState(DISABLE_DEACTIVATION);
      }
      // A zero factor stops torques and contacts from turning the body.
      if (d.freezeRotation) body->setAngularFactor(0);
      // Must be set before addRigidBody, which gives the world's gravity to bodies without this
      // flag. SetGravity passes flagged bodies by as well.
      if (!d.useGravity) body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
      b->object = std::move(body);
    } else {
      b->object = std::make_unique<btCollisionObject>();
      b->object->setCollisionShape(b->shape.get());
      b->object->setWorldTransform(pose);
    }
    // Contacts are still found, and so show up in Touching, but they push nothing. The flag is
    // added to those present, keeping the kinematic one.
    if (d.trigger) b->object->setCollisionFlags(b->object->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    // Comes before the object enters the world, because adding it can already ask PairFilter about
    // its neighbours.
    b->object->setUserPointer(user);
    // Every group and mask bit is set, so Bullet's own filtering excludes nothing.
    const int all = btBroadphaseProxy::AllFilter;
    if (btRigidBody* body = b->rigid()) {
      world_.addRigidBody(body, all, all);
      if (!d.useGravity) body->setGravity(btVector3(0, 0, 0));
    } else {
      world_.addCollisionObject(b->object.get(), all, all);
    }
    return b.release();
  }

  void Remove(PhysicsBackendBody* body) override {
    // Taken out before the delete, or the world would keep a pointer to a dead object. Bullet
    // recognises a rigid body here and removes it as one.
    world_.removeCollisionObject(body->object.get());
    delete body;
  }

  // Bullet filters a pair when its boxes begin to overlap, then keeps it. Making the proxy anew
  // has the rules asked again, as is needed when they change.
  void RefreshPairs(PhysicsBackendBody* body) override { world_.refreshBroadphaseProxy(body->object.get()); }

  void SetPose(PhysicsBackendBody* b, Vec3 position, Quat rotation) override {
    const btTransform pose(ToBt(rotation), ToBt(position));
    switch (b->kind) {
      case BodyKind::Static:
        b->object->setWorldTransform(pose);
        // Static objects get their box updated at once, so queries made before the next Step find
        // them in the new place.
        world_.updateSingleAabb(b->object.get());
        break;
      case BodyKind::Kinematic:
        // Only the motion state is written: the next Step reads it and derives a velocity from the
        // change, which lets the body push others.
        b->motion->setWorldTransform(pose);
        break;
      case BodyKind::Dynamic:
        b->object->setWorldTransform(pose);
        b->motion->setWorldTransform(pose);
        // A sleeping body is not simulated and would hang in its new place, even in mid-air.
        b->object->activate(true);
        break;
    }
  }

  bool ActivePose(const PhysicsBackendBody* b, Vec3& position, Quat& rotation) const override {
    // Sleeping bodies have not moved, so false tells the caller to keep the pose it has; position
    // and rotation stay untouched.
    if (!b->object->isActive()) return false;
    const btTransform& t = b->object->getWorldTransform();
    position = FromBt(t.getOrigin());
    rotation = FromBt(t.getRotation());
    return true;
  }

  // With no substeps allowed, Bullet advances once by exactly dt instead of cutting time into its
  // own fixed steps and interpolating.
  void Step(float dt) override { world_.stepSimulation(dt, 0); }

  void Touching(float slop, std::vector<PhysicsTouch>& out) override {
    const int n = dispatcher_.getNumManifolds();
    for (int i = 0; i < n; ++i) {
      const btPersistentManifold* m = dispatcher_.getManifoldByIndexInternal(i);
      bool touching = false;
      // A manifold can exist for a pair whose boxes merely overlap, and its points may still be
      // apart. One point within slop is enough: at slop 0.01, a gap of 0.005 touches and 0.03 does
      // not.
      for (int k = 0; k < m->getNumContacts() && !touching; ++k) touching = m->getContactPoint(k).getDistance() <= slop;
      // The manifold belongs to Bullet, which may free it in a later Step or when a body is
      // removed, so it should go to Contacts before then.
      if (touching) out.push_back({UserOf(m->getBody0()), UserOf(m->getBody1()), m});
    }
  }

  void Contacts(const void* manifold, const PhysicsBackendBody* self, float slop,
                std::vector<ContactPoint>& out) const override {
    const auto* m = static_cast<const btPersistentManifold*>(manifold);
    // Bullet chooses which body comes first, so the record is turned to suit self: the point lies
    // on the other's surface and the normal points toward self.
    const bool selfIsBody0 = m->getBody0() == self->object.get();
    for (int k = 0; k < m->getNumContacts(); ++k) {
      const btManifoldPoint& cp = m->getContactPoint(k);
      if (cp.getDistance() > slop) continue;
      // Bullet's normal points from body 1 toward body 0.
      const Vec3 n = FromBt(cp.m_normalWorldOnB);
      out.push_back({FromBt(selfIsBody0 ? cp.getPositionWorldOnB() : cp.getPositionWorldOnA()),
                     selfIsBody0 ? n : n * -1.0f, cp.getDistance()});
    }
  }

  Vec3 velocity(const PhysicsBackendBody* b) const override { return FromBt(b->rigid()->getLinearVelocity()); }
  void SetVelocity(PhysicsBackendBody* b, Vec3 v) override {
    b->rigid()->setLinearVelocity(ToBt(v));
    // Setting a velocity does not wake a sleeping body by itself.
    b->rigid()->activate(true);
  }
  Vec3 angularVelocity(const PhysicsBackendBody* b) const override { return FromBt(b->rigid()->getAngularVelocity()); }
  void SetAngularVelocity(PhysicsBackendBody* b, Vec3 v) override {
    b->rigid()->setAngularVelocity(ToBt(v));
    b->rigid()->activate(true);
  }

  // Force and Acceleration add up until the next Step spends them; Impulse and VelocityChange
  // alter the velocity at once.
  void AddForce(PhysicsBackendBody* body, Vec3 force, ForceMode mode) override {
    btRigidBody* b = body->rigid();
    const btVector3 f = ToBt(force);
    switch (mode) {
      case ForceMode::Force: b->applyCentralForce(f); break;
      case ForceMode::Impulse: b->applyCentralImpulse(f); break;
      case ForceMode::VelocityChange: b->setLinearVelocity(b->getLinearVelocity() + f); break;
      // Multiplying by the mass cancels Bullet's later division: a mass of 2 has inverse 0.5, so
      // the force is doubled. A body without inverse mass gets no force.
      case ForceMode::Acceleration: b->applyCentralForce(f * (b->getInvMass() > 0 ? 1 / b->getInvMass() : 0)); break;
    }
    b->activate(true);
  }

  bool IsActive(const PhysicsBackendBody* b) const override { return b->object->isActive(); }
  void WakeUp(PhysicsBackendBody* b) override { b->object->activate(true); }

  bool Raycast(Vec3 from, Vec3 to, const PhysicsQueryFilter& filter, PhysicsHit& hit) const override {
    ClosestRay cb(ToBt(from), ToBt(to), filter);
    world_.rayTest(ToBt(from), ToBt(to), cb);
    return Nearest(cb, cb.m_collisionObject, hit);
  }

  void RaycastAll(Vec3 from, Vec3 to, const PhysicsQueryFilter& filter, std::vector<PhysicsHit>& hits) const override {
    AllRays cb(ToBt(from), ToBt(to), filter);
    world_.rayTest(ToBt(from), ToBt(to), cb);
    // Hits are appended in the order Bullet found them, which need not be nearest first.
    for (int i = 0; i < cb.m_collisionObjects.size(); ++i) {
      void* user = UserOf(cb.m_collisionObjects[i]);
      if (!user) continue;
      hits.push_back({user, FromBt(cb.m_hitPointWorld[i]), FromBt(cb.m_hitNormalWorld[i].normalized()),
                      cb.m_hitFractions[i]});
    }
  }

  bool SphereCast(float radius, Vec3 from, Vec3 to, const PhysicsQueryFilter& filter, PhysicsHit& hit) const override {
    btSphereShape sphere(radius);
    ClosestSweep cb(ToBt(from), ToBt(to), filter);
    world_.convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), ToBt(from)),
                           btTransform(btQuaternion::getIdentity(), ToBt(to)), cb);
    return Nearest(cb, cb.m_hitCollisionObject, hit);
  }

  // The path from and to is that of the capsule's middle; axisVector runs from one cap centre to
  // the other and gives both length and direction.
  bool CapsuleCast(Vec3 axisVector, float radius, Vec3 from, Vec3 to, const PhysicsQueryFilter& filter,
                   PhysicsHit& hit) const override {
    // A y-axis capsule turned onto the segment.
    const btVector3 axis = ToBt(axisVector);
    const float between = axis.length();
    btCapsuleShape capsule(radius, between);
    btQuaternion turn = btQuaternion::getIdentity();
    // With the cap centres together the shape is a sphere, so no turn is needed and a division by
    // zero is avoided.
    if (between > 1e-6f) {
      const btVector3 up(0, 1, 0), along = axis / between;
      const btVector3 cross = up.cross(along);
      const float dot = up.dot(along);
      if (cross.length2() > 1e-12f) {
        // Rounding can push the dot product just past 1, where acos gives NaN. For an axis along x
        // this is a quarter turn about -z, which takes y onto x.
        turn = btQuaternion(cross.normalized(), std::acos(std::clamp(dot, -1.0f, 1.0f)));
      } else if (dot < 0) {
        // Pointing straight down, the cross product vanishes and names no axis, so a half turn
        // about x is used.
        turn = btQuaternion(btVector3(1, 0, 0), SIMD_PI);
      }
    }
    ClosestSweep cb(ToBt(from), ToBt(to), filter);
    world_.convexSweepTest(&capsule, btTransform(turn, ToBt(from)), btTransform(turn, ToBt(to)), cb);
    return Nearest(cb, cb.m_hitCollisionObject, hit);
  }

  void OverlapSphere(Vec3 center, float radius, float slop, const PhysicsQueryFilter& filter,
                     std::vector<void*>& users) const override {
    btSphereShape sphere(radius);
    // The probe never joins the world; it is only tested against it, and lives for this call.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    Overlaps cb(filter, slop, users);
    world_.contactTest(&probe, cb);
  }

 private:
  // Order matters: each member is built from those above it, and the world, which points to the
  // four before it, is destroyed ahead of them.
  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_{&config_};
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  // Bullet's contact test is not const, though it leaves the world as it was.
  mutable btDiscreteDynamicsWorld world_{&dispatcher_, &broadphase_, &solver_, &config_};
  PairFilter filter_;
};

}  // namespace
}  // namespace engine

// C linkage and default visibility give the module a plain exported name to look up. A version
// mismatch returns null before the rules are touched, since the two sides would disagree about the
// interface; otherwise the caller owns the new backend.
extern "C" __attribute__((visibility("default"))) engine::PhysicsBackend* bc_physics_backend_create(
    int version, const engine::PhysicsRules* rules) {
  if (version != engine::kPhysicsBackendVersion) return nullptr;
  return new engine::BulletBackend(rules);
}
