#include "engine/physics/physics_world.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "engine/log.h"
#include "engine/node.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_entry.h"
#include "engine/physics/rigidbody.h"
#include "engine/player.h"
#include "engine/world.h"

namespace engine {
namespace {

// Manifold points this close count as touching (Bullet keeps points a little
// apart as well, to warm-start the solver).
constexpr float kTouchSlop = 0.01f;
// Casts longer than this are cut: Bullet's rays need a finite end point.
constexpr float kMaxCastDistance = 1.0e6f;

PhysicsEntry* EntryOfObject(const btCollisionObject* o) {
  return o ? static_cast<PhysicsEntry*>(o->getUserPointer()) : nullptr;
}

// Contacts need a dynamic body; trigger overlaps need any body.
bool Eligible(const PhysicsEntry& a, const PhysicsEntry& b) {
  if (a.trigger || b.trigger) return a.kind != BodyKind::Static || b.kind != BodyKind::Static;
  return a.kind == BodyKind::Dynamic || b.kind == BodyKind::Dynamic;
}

struct PairFilter final : btOverlapFilterCallback {
  const LayerCollisionMatrix* matrix = nullptr;
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    const PhysicsEntry* a = EntryOfObject(static_cast<const btCollisionObject*>(p0->m_clientObject));
    const PhysicsEntry* b = EntryOfObject(static_cast<const btCollisionObject*>(p1->m_clientObject));
    if (!a || !b) return true;
    return matrix->Collides(a->layer, b->layer) && Eligible(*a, *b);
  }
};

struct QueryFilter {
  uint32_t mask;
  QueryTriggerInteraction triggers;
  const Collider* ignore = nullptr;
  bool Accept(const btCollisionObject* o) const {
    const PhysicsEntry* e = EntryOfObject(o);
    if (!e || e->collider == ignore || !LayerCollisionMatrix::InMask(mask, e->layer)) return false;
    return !e->trigger || triggers == QueryTriggerInteraction::Collide;
  }
};

struct ClosestRay final : btCollisionWorld::ClosestRayResultCallback {
  ClosestRay(const btVector3& from, const btVector3& to, QueryFilter f) : ClosestRayResultCallback(from, to), filter(f) {}
  bool needsCollision(btBroadphaseProxy* p) const override {
    return filter.Accept(static_cast<const btCollisionObject*>(p->m_clientObject));
  }
  QueryFilter filter;
};

struct AllRays final : btCollisionWorld::AllHitsRayResultCallback {
  AllRays(const btVector3& from, const btVector3& to, QueryFilter f) : AllHitsRayResultCallback(from, to), filter(f) {}
  bool needsCollision(btBroadphaseProxy* p) const override {
    return filter.Accept(static_cast<const btCollisionObject*>(p->m_clientObject));
  }
  QueryFilter filter;
};

struct ClosestSweep final : btCollisionWorld::ClosestConvexResultCallback {
  ClosestSweep(const btVector3& from, const btVector3& to, QueryFilter f) : ClosestConvexResultCallback(from, to), filter(f) {}
  bool needsCollision(btBroadphaseProxy* p) const override {
    return filter.Accept(static_cast<const btCollisionObject*>(p->m_clientObject));
  }
  QueryFilter filter;
};

struct Overlaps final : btCollisionWorld::ContactResultCallback {
  explicit Overlaps(QueryFilter f) : filter(f) {}
  bool needsCollision(btBroadphaseProxy* p) const override {
    return filter.Accept(static_cast<const btCollisionObject*>(p->m_clientObject));
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper* w1, int, int) override {
    if (cp.getDistance() > kTouchSlop) return 0;
    for (const btCollisionObjectWrapper* w : {w0, w1}) {
      PhysicsEntry* e = EntryOfObject(w->getCollisionObject());
      if (e && std::find(found.begin(), found.end(), e->collider) == found.end()) found.push_back(e->collider);
    }
    return 0;
  }
  QueryFilter filter;
  std::vector<Collider*> found;
};

bool CastRay(Vec3 origin, Vec3 direction, float maxDistance, btVector3& from, btVector3& to, float& length) {
  const float dirLength = direction.Length();
  if (!(dirLength > 0) || !std::isfinite(dirLength) || !(maxDistance > 0)) return false;
  length = std::min(maxDistance, kMaxCastDistance);
  from = ToBt(origin);
  to = ToBt(origin + direction * (length / dirLength));
  return true;
}

void Guarded(const char* where, auto&& f) {
  try {
    f();
  } catch (...) {
    ReportHandlerFailure(where);
  }
}

}  // namespace

struct PhysicsWorld::Impl {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  PairFilter filter;
};

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {
  impl_->filter.matrix = &matrix_;
  impl_->world.getPairCache()->setOverlapFilterCallback(&impl_->filter);
  impl_->world.setGravity(btVector3(0, -9.81f, 0));
}

PhysicsWorld::~PhysicsWorld() {
  for (PhysicsEntry* e : order_) {
    impl_->world.removeCollisionObject(e->object.get());
    e->collider->entry_ = nullptr;
    e->collider->world_ = nullptr;
  }
}

PhysicsWorld* PhysicsWorld::Current() {
  Player* p = Player::Current();
  return p ? &p->physics() : nullptr;
}

Vec3 PhysicsWorld::gravity() const { return FromBt(impl_->world.getGravity()); }
void PhysicsWorld::SetGravity(Vec3 g) { impl_->world.setGravity(ToBt(g)); }

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (!LayerCollisionMatrix::Valid(a) || !LayerCollisionMatrix::Valid(b)) {
    platform_log::Write(LogLevel::Warning, "Physics.IgnoreLayerCollision: layers are 0 to 31, got " +
                                               std::to_string(a) + " and " + std::to_string(b));
    return;
  }
  if (matrix_.Collides(a, b) == !ignore) return;
  matrix_.Ignore(a, b, ignore);
  matrixChanged_ = true;
}

PhysicsEntry* PhysicsWorld::EntryOf(const Collider& collider) const {
  auto it = entries_.find(&collider);
  return it == entries_.end() ? nullptr : it->second.get();
}

bool PhysicsWorld::Add(Collider& collider) {
  if (EntryOf(collider)) return true;
  Node* node = collider.node();
  const Vec3 s = node->lossyScale();
  std::string error;
  std::unique_ptr<btCollisionShape> shape = collider.MakeShape({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)}, error);
  if (!shape) {
    platform_log::Write(LogLevel::Error, std::string("physics: ") + collider.TypeName() + " on '" + node->name() +
                                             "': " + error + "; the collider is left out of the physics world");
    return false;
  }
  auto entry = std::make_unique<PhysicsEntry>();
  PhysicsEntry* e = entry.get();
  e->id = nextId_++;
  e->collider = &collider;
  e->colliderRef = collider.ref();
  e->nodeRef = node->ref();
  e->trigger = collider.isTrigger;
  e->layer = node->layer();
  e->shape = std::move(shape);
  e->syncedPosition = node->TransformPoint(collider.center);
  e->syncedRotation = node->rotation();
  const btTransform pose(ToBt(e->syncedRotation), ToBt(e->syncedPosition));

  Rigidbody* rb = collider.attachedRigidbody();
  if (rb) {
    // One body has one shape: a second collider on its node would be a second body pulling apart from it.
    std::vector<Collider*> siblings;
    node->GetComponents(siblings);
    for (Collider* other : siblings)
      if (other != &collider && other->entry_ && other->entry_->body()) {
        platform_log::Write(LogLevel::Warning, std::string("physics: ") + collider.TypeName() + " on '" + node->name() +
                                                   "': its Rigidbody already has the " + other->TypeName() +
                                                   "; a body takes one collider, this one is left out");
        return false;
      }
    e->bodyRef = rb->ref();
    e->kind = rb->isKinematic ? BodyKind::Kinematic : BodyKind::Dynamic;
    float mass = rb->mass;
    if (e->kind == BodyKind::Dynamic && !(mass > 0 && std::isfinite(mass))) {
      platform_log::Write(LogLevel::Warning, "physics: Rigidbody on '" + node->name() + "': mass must be positive, got " +
                                                 std::to_string(mass) + "; using 1");
      mass = 1;
    }
    if (e->kind == BodyKind::Kinematic) mass = 0;
    btVector3 inertia(0, 0, 0);
    if (mass > 0) e->shape->calculateLocalInertia(mass, inertia);
    e->motion = std::make_unique<btDefaultMotionState>(pose);
    btRigidBody::btRigidBodyConstructionInfo info(mass, e->motion.get(), e->shape.get(), inertia);
    info.m_linearDamping = std::clamp(rb->drag, 0.0f, 1.0f);
    info.m_angularDamping = std::clamp(rb->angularDrag, 0.0f, 1.0f);
    auto body = std::make_unique<btRigidBody>(info);
    if (e->kind == BodyKind::Kinematic) {
      body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
      body->setActivationState(DISABLE_DEACTIVATION);
    }
    if (rb->freezeRotation) body->setAngularFactor(0);
    if (!rb->useGravity) body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    e->object = std::move(body);
  } else {
    e->object = std::make_unique<btCollisionObject>();
    e->object->setCollisionShape(e->shape.get());
    e->object->setWorldTransform(pose);
  }
  if (e->trigger) e->object->setCollisionFlags(e->object->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
  e->object->setUserPointer(e);
  const int all = btBroadphaseProxy::AllFilter;
  if (btRigidBody* body = e->body()) {
    impl_->world.addRigidBody(body, all, all);
    if (rb && !rb->useGravity) body->setGravity(btVector3(0, 0, 0));
  } else {
    impl_->world.addCollisionObject(e->object.get(), all, all);
  }
  collider.world_ = this;
  collider.entry_ = e;
  order_.push_back(e);
  entries_.emplace(&collider, std::move(entry));
  return true;
}

void PhysicsWorld::Remove(Collider& collider) {
  auto it = entries_.find(&collider);
  if (it == entries_.end()) return;
  PhysicsEntry* e = it->second.get();
  // Pairs it was part of end now; the collider left behind hears the exit at the next step.
  std::erase_if(pairs_, [&](const PairRecord& r) {
    if (r.key.first != e->id && r.key.second != e->id) return false;
    const bool goneIsA = r.key.first == e->id;
    departed_.push_back({r.pair.trigger, goneIsA ? r.colliderB : r.colliderA, e->colliderRef});
    return true;
  });
  impl_->world.removeCollisionObject(e->object.get());
  ++removals_;
  std::erase(order_, e);
  collider.entry_ = nullptr;
  collider.world_ = nullptr;
  entries_.erase(it);
}

void PhysicsWorld::Step(float dt) {
  SyncIn();
  impl_->world.stepSimulation(dt, 0);
  SyncOut();
  CollectPairs();
  Notify();
}

void PhysicsWorld::SyncIn() {
  for (PhysicsEntry* e : order_) {
    if (btRigidBody* body = e->body()) e->velocityBefore = FromBt(body->getLinearVelocity());
    Node* node = e->collider->node();
    bool refresh = matrixChanged_;
    if (node->layer() != e->layer) {
      e->layer = node->layer();
      refresh = true;
    }
    if (refresh) impl_->world.refreshBroadphaseProxy(e->object.get());
    const Vec3 p = node->TransformPoint(e->collider->center);
    const Quat q = node->rotation();
    if (p == e->syncedPosition && q == e->syncedRotation) continue;
    e->syncedPosition = p;
    e->syncedRotation = q;
    const btTransform pose(ToBt(q), ToBt(p));
    switch (e->kind) {
      case BodyKind::Static:
        e->object->setWorldTransform(pose);
        impl_->world.updateSingleAabb(e->object.get());
        break;
      case BodyKind::Kinematic:
        e->motion->setWorldTransform(pose);
        break;
      case BodyKind::Dynamic:  // a script moved the node: the body jumps there
        e->body()->setWorldTransform(pose);
        e->motion->setWorldTransform(pose);
        e->body()->activate(true);
        break;
    }
  }
  matrixChanged_ = false;
}

void PhysicsWorld::SyncOut() {
  for (PhysicsEntry* e : order_) {
    if (e->kind != BodyKind::Dynamic || !e->object->isActive()) continue;
    Node* node = e->collider->node();
    const btTransform& t = e->object->getWorldTransform();
    const Quat q = FromBt(t.getRotation());
    node->SetRotation(q);
    node->SetPosition(FromBt(t.getOrigin()) - q.Rotate(e->collider->center * node->lossyScale()));
    // Read back what the node now says, so rounding is not taken for a move.
    e->syncedPosition = node->TransformPoint(e->collider->center);
    e->syncedRotation = node->rotation();
  }
}

void PhysicsWorld::CollectPairs() {
  current_.clear();
  btCollisionDispatcher& d = impl_->dispatcher;
  const int n = d.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    const btPersistentManifold* m = d.getManifoldByIndexInternal(i);
    bool touching = false;
    for (int k = 0; k < m->getNumContacts() && !touching; ++k) touching = m->getContactPoint(k).getDistance() <= kTouchSlop;
    if (!touching) continue;
    PhysicsEntry* a = EntryOfObject(m->getBody0());
    PhysicsEntry* b = EntryOfObject(m->getBody1());
    if (!a || !b || !Eligible(*a, *b)) continue;
    if (a->id > b->id) std::swap(a, b);
    current_.push_back({{a->id, b->id}, {a, b, a->trigger || b->trigger, m}, a->colliderRef, b->colliderRef});
  }
  std::sort(current_.begin(), current_.end(), [](const PairRecord& x, const PairRecord& y) { return x.key < y.key; });
  current_.erase(std::unique(current_.begin(), current_.end(),
                             [](const PairRecord& x, const PairRecord& y) { return x.key == y.key; }),
                 current_.end());
}

Collider* PhysicsWorld::Live(ObjectRef ref, uint64_t id) const {
  auto* c = static_cast<Collider*>(ResolveObject(ref));
  return c && c->entry_ && c->entry_->id == id ? c : nullptr;
}

void PhysicsWorld::Notify() {
  notifyRemovals_ = removals_;
  events_.clear();
  size_t i = 0, j = 0;
  while (i < pairs_.size() || j < current_.size()) {
    if (j == current_.size() || (i < pairs_.size() && pairs_[i].key < current_[j].key)) {
      events_.push_back({pairs_[i++], 2});
    } else if (i == pairs_.size() || current_[j].key < pairs_[i].key) {
      events_.push_back({current_[j++], 0});
    } else {
      events_.push_back({current_[j++], 1});
      ++i;
    }
  }
  pairs_.swap(current_);

  // Exits of pairs whose collider left the world since the last step come first.
  std::vector<Departed> departed;
  departed.swap(departed_);
  for (const Departed& d : departed)
    DeliverExit(static_cast<Collider*>(ResolveObject(d.survivor)), static_cast<Collider*>(ResolveObject(d.gone)),
                d.trigger);

  for (const Event& ev : events_) {
    Deliver(ev.rec, ev.phase, true);
    Deliver(ev.rec, ev.phase, false);
  }
}

void PhysicsWorld::FillCollision(const PairRecord& rec, bool selfIsA) {
  PhysicsEntry* self = selfIsA ? rec.pair.a : rec.pair.b;
  PhysicsEntry* other = selfIsA ? rec.pair.b : rec.pair.a;
  scratch_.collider = other->collider;
  scratch_.rigidbody = static_cast<Rigidbody*>(ResolveObject(other->bodyRef));
  scratch_.gameObject = other->collider->node();
  scratch_.relativeVelocity = other->velocityBefore - self->velocityBefore;
  scratch_.contacts.clear();
  const auto* m = static_cast<const btPersistentManifold*>(rec.pair.manifold);
  if (!m) return;
  const bool selfIsBody0 = m->getBody0() == self->object.get();
  for (int k = 0; k < m->getNumContacts(); ++k) {
    const btManifoldPoint& cp = m->getContactPoint(k);
    if (cp.getDistance() > kTouchSlop) continue;
    // Bullet's normal points from body 1 toward body 0.
    const Vec3 n = FromBt(cp.m_normalWorldOnB);
    scratch_.contacts.push_back({FromBt(selfIsBody0 ? cp.getPositionWorldOnB() : cp.getPositionWorldOnA()),
                                 selfIsBody0 ? n : n * -1.0f, cp.getDistance()});
  }
}

namespace {

constexpr std::ptrdiff_t kNot = PTRDIFF_MIN;

constexpr const char* kCollisionNames[] = {"OnCollisionEnter", "OnCollisionStay", "OnCollisionExit"};
constexpr const char* kTriggerNames[] = {"OnTriggerEnter", "OnTriggerStay", "OnTriggerExit"};

}  // namespace

// The listeners of a node that may hear notices now; what the node holds is
// looked up again only when its components changed.
void PhysicsWorld::ListenersOf(PhysicsEntry& e, Node& node) {
  if (!e.listenersKnown || e.listenersVersion != node.componentsVersion()) {
    e.listeners.clear();
    for (size_t i = 0; i < node.componentCount(); ++i) {
      Component* c = node.GetComponentAt(i);
      const std::type_info* type = &typeid(*c);
      auto it = std::find_if(typeSides_.begin(), typeSides_.end(), [&](const TypeSides& t) { return t.type == type; });
      if (it == typeSides_.end()) {
        auto* base = reinterpret_cast<char*>(c);
        auto* l = dynamic_cast<PhysicsListener*>(c);
        auto* b = dynamic_cast<Behaviour*>(c);
        typeSides_.push_back({type, l ? reinterpret_cast<char*>(l) - base : kNot, b ? reinterpret_cast<char*>(b) - base : kNot});
        it = typeSides_.end() - 1;
      }
      if (it->listener == kNot) continue;
      auto* base = reinterpret_cast<char*>(c);
      e.listeners.push_back({c, reinterpret_cast<PhysicsListener*>(base + it->listener),
                             it->behaviour == kNot ? nullptr : reinterpret_cast<Behaviour*>(base + it->behaviour)});
    }
    e.listenersVersion = node.componentsVersion();
    e.listenersKnown = true;
  }
  listeners_.clear();
  for (const PhysicsEntry::Listener& l : e.listeners) {
    if (l.component->destroyPending() || (l.behaviour && !l.behaviour->isActiveAndEnabled())) continue;
    listeners_.emplace_back(l.component, l.listener);
  }
}

// Calls each listener found; a listener may disable or destroy things, so
// after a change the rest are checked before they are called.
template <class F>
void PhysicsWorld::CallListeners(Node& node, const char* what, F&& call) {
  const ObjectRef nodeRef = node.ref();
  const uint64_t removals = removals_;
  const uint32_t version = node.componentsVersion();
  for (auto [c, l] : listeners_) {
    if (removals_ != removals) {
      if (!ResolveObject(nodeRef) || !ResolveObject(c->ref())) continue;
    } else if (node.componentsVersion() != version && !ResolveObject(c->ref())) {
      continue;
    }
    Guarded(what, [&] { call(l); });
  }
}

void PhysicsWorld::Deliver(const PairRecord& rec, int phase, bool selfIsA) {
  Collider* self = nullptr;
  Collider* other = nullptr;
  if (removals_ == notifyRemovals_) {  // nothing left the world during these notices
    self = (selfIsA ? rec.pair.a : rec.pair.b)->collider;
    other = (selfIsA ? rec.pair.b : rec.pair.a)->collider;
  } else {
    self = Live(selfIsA ? rec.colliderA : rec.colliderB, selfIsA ? rec.key.first : rec.key.second);
    other = Live(selfIsA ? rec.colliderB : rec.colliderA, selfIsA ? rec.key.second : rec.key.first);
  }
  if (!self) return;
  if (!other) {
    // The other one left during this step's notices: only an exit still makes sense.
    if (phase == 2) DeliverExit(self, static_cast<Collider*>(ResolveObject(selfIsA ? rec.colliderB : rec.colliderA)),
                                rec.pair.trigger);
    return;
  }
  Node& node = *self->node();
  ListenersOf(*self->entry_, node);
  if (listeners_.empty()) return;
  if (rec.pair.trigger) {
    const Handle<Collider> otherRef(other);
    CallListeners(node, kTriggerNames[phase], [&](PhysicsListener* l) {
      Collider* o = removals_ == notifyRemovals_ ? other : otherRef.Get();
      if (phase == 0) l->OnTriggerEnter(o);
      else if (phase == 1) l->OnTriggerStay(o);
      else l->OnTriggerExit(o);
    });
    return;
  }
  if (phase == 2) {
    scratch_.collider = other;
    scratch_.rigidbody = other->attachedRigidbody();
    scratch_.gameObject = other->node();
    scratch_.relativeVelocity = {};
    scratch_.contacts.clear();
  } else {
    FillCollision(rec, selfIsA);
  }
  CallListeners(node, kCollisionNames[phase], [&](PhysicsListener* l) {
    if (phase == 0) l->OnCollisionEnter(scratch_);
    else if (phase == 1) l->OnCollisionStay(scratch_);
    else l->OnCollisionExit(scratch_);
  });
}

void PhysicsWorld::DeliverExit(Collider* self, Collider* other, bool trigger) {
  if (!self || !self->node() || !self->entry_) return;
  Node& node = *self->node();
  ListenersOf(*self->entry_, node);
  if (!trigger) {
    scratch_.collider = other;
    scratch_.rigidbody = other ? other->attachedRigidbody() : nullptr;
    scratch_.gameObject = other ? other->node() : nullptr;
    scratch_.relativeVelocity = {};
    scratch_.contacts.clear();
  }
  const Handle<Collider> otherRef(other);
  CallListeners(node, trigger ? "OnTriggerExit" : "OnCollisionExit", [&](PhysicsListener* l) {
    if (trigger) l->OnTriggerExit(otherRef.Get());
    else l->OnCollisionExit(scratch_);
  });
}

std::optional<RaycastHit> PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask,
                                                QueryTriggerInteraction triggers) const {
  btVector3 from, to;
  float length = 0;
  if (!CastRay(origin, direction, maxDistance, from, to, length)) return std::nullopt;
  ClosestRay cb(from, to, {layerMask, triggers});
  impl_->world.rayTest(from, to, cb);
  if (!cb.hasHit()) return std::nullopt;
  PhysicsEntry* e = EntryOfObject(cb.m_collisionObject);
  if (!e) return std::nullopt;
  return RaycastHit{e->collider, FromBt(cb.m_hitPointWorld), FromBt(cb.m_hitNormalWorld.normalized()),
                    cb.m_closestHitFraction * length};
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask,
                                                 QueryTriggerInteraction triggers) const {
  std::vector<RaycastHit> hits;
  btVector3 from, to;
  float length = 0;
  if (!CastRay(origin, direction, maxDistance, from, to, length)) return hits;
  AllRays cb(from, to, {layerMask, triggers});
  impl_->world.rayTest(from, to, cb);
  for (int i = 0; i < cb.m_collisionObjects.size(); ++i) {
    PhysicsEntry* e = EntryOfObject(cb.m_collisionObjects[i]);
    if (!e) continue;
    hits.push_back({e->collider, FromBt(cb.m_hitPointWorld[i]), FromBt(cb.m_hitNormalWorld[i].normalized()),
                    cb.m_hitFractions[i] * length});
  }
  std::sort(hits.begin(), hits.end(), [](const RaycastHit& x, const RaycastHit& y) { return x.distance < y.distance; });
  return hits;
}

std::optional<RaycastHit> PhysicsWorld::SphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                                                   uint32_t layerMask, QueryTriggerInteraction triggers) const {
  btVector3 from, to;
  float length = 0;
  if (!(radius > 0) || !CastRay(origin, direction, maxDistance, from, to, length)) return std::nullopt;
  btSphereShape sphere(radius);
  ClosestSweep cb(from, to, {layerMask, triggers});
  impl_->world.convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), from),
                               btTransform(btQuaternion::getIdentity(), to), cb);
  if (!cb.hasHit()) return std::nullopt;
  PhysicsEntry* e = EntryOfObject(cb.m_hitCollisionObject);
  if (!e) return std::nullopt;
  return RaycastHit{e->collider, FromBt(cb.m_hitPointWorld), FromBt(cb.m_hitNormalWorld.normalized()),
                    cb.m_closestHitFraction * length};
}

std::optional<RaycastHit> PhysicsWorld::CapsuleCast(Vec3 point1, Vec3 point2, float radius, Vec3 direction,
                                                    float maxDistance, uint32_t layerMask,
                                                    QueryTriggerInteraction triggers, const Collider* ignore) const {
  btVector3 from, to;
  float length = 0;
  const Vec3 centre = (point1 + point2) * 0.5f;
  if (!(radius > 0) || !CastRay(centre, direction, maxDistance, from, to, length)) return std::nullopt;
  // A y-axis capsule turned onto the segment.
  const btVector3 axis = ToBt(point2 - point1);
  const float between = axis.length();
  btCapsuleShape capsule(radius, between);
  btQuaternion turn = btQuaternion::getIdentity();
  if (between > 1e-6f) {
    const btVector3 up(0, 1, 0), along = axis / between;
    const btVector3 cross = up.cross(along);
    const float dot = up.dot(along);
    if (cross.length2() > 1e-12f) {
      turn = btQuaternion(cross.normalized(), std::acos(std::clamp(dot, -1.0f, 1.0f)));
    } else if (dot < 0) {
      turn = btQuaternion(btVector3(1, 0, 0), SIMD_PI);
    }
  }
  ClosestSweep cb(from, to, {layerMask, triggers, ignore});
  impl_->world.convexSweepTest(&capsule, btTransform(turn, from), btTransform(turn, to), cb);
  if (!cb.hasHit()) return std::nullopt;
  PhysicsEntry* e = EntryOfObject(cb.m_hitCollisionObject);
  if (!e) return std::nullopt;
  return RaycastHit{e->collider, FromBt(cb.m_hitPointWorld), FromBt(cb.m_hitNormalWorld.normalized()),
                    cb.m_closestHitFraction * length};
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(Vec3 center, float radius, uint32_t layerMask,
                                                   QueryTriggerInteraction triggers) const {
  if (!(radius > 0)) return {};
  btSphereShape sphere(radius);
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
  Overlaps cb({layerMask, triggers});
  impl_->world.contactTest(&probe, cb);
  return std::move(cb.found);
}

}  // namespace engine
