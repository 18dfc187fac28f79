/*
 * Keeps the scene's colliders and the simulation backend in step and turns raw contacts into
 * enter, stay and exit calls. Each Step runs in a fixed order: node moves go in, the backend
 * advances, dynamic poses come back out, touching pairs are collected and compared with the
 * previous step's, and listeners are called. Add and Remove own the entries that tie a collider to
 * its body, and may run from inside a listener, so the notice code counts removals to know when
 * its raw pointers have gone stale. Casts and overlaps go straight to the backend through a
 * filter. Without a backend no collider is accepted, so the loops over order_ have nothing to
 * visit.
 */
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "engine/log.h"
#include "engine/modules/engine_module.h"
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

// The user pointer is the one Add gave the backend, so the cast holds only for bodies made there.
// A null stays null, and callers that can meet one check for it.
PhysicsEntry* EntryOfUser(const void* user) { return static_cast<PhysicsEntry*>(const_cast<void*>(user)); }

// Contacts need a dynamic body; trigger overlaps need any body.
bool Eligible(const PhysicsEntry& a, const PhysicsEntry& b) {
  // One trigger is enough to make the pair an overlap, and then one side that is not static will
  // do: a kinematic trigger meets a static wall, but two static colliders never pair.
  if (a.trigger || b.trigger) return a.kind != BodyKind::Static || b.kind != BodyKind::Static;
  return a.kind == BodyKind::Dynamic || b.kind == BodyKind::Dynamic;
}

// Decides per body what a query reports. The backend receives it as a temporary that lives only
// until the query call's statement ends, so it must not be kept.
struct QueryFilter final : PhysicsQueryFilter {
  QueryFilter(uint32_t m, QueryTriggerInteraction t, const Collider* i = nullptr) : mask(m), triggers(t), ignore(i) {}
  uint32_t mask;
  QueryTriggerInteraction triggers;
  const Collider* ignore;
  bool Accept(const void* user) const override {
    const PhysicsEntry* e = EntryOfUser(user);
    // A null `ignore` leaves nothing out, since an entry's collider is set in Add before the body
    // exists.
    if (!e || e->collider == ignore || !LayerCollisionMatrix::InMask(mask, e->layer)) return false;
    return !e->trigger || triggers == QueryTriggerInteraction::Collide;
  }
};

// Turns a direction of any length and a distance into end points. With direction (0,0,2) and
// distance 10 the scale is 10 / 2 = 5, so `to` lies 10 units along z. `length` is the distance
// after the cut, which HitOf needs to turn fractions back into units.
bool CastRay(Vec3 origin, Vec3 direction, float maxDistance, Vec3& from, Vec3& to, float& length) {
  const float dirLength = direction.Length();
  // Written as negated comparisons so that NaN fails too. An infinite maxDistance passes and is
  // cut below; an infinite direction is refused because it could not be scaled.
  if (!(dirLength > 0) || !std::isfinite(dirLength) || !(maxDistance > 0)) return false;
  length = std::min(maxDistance, kMaxCastDistance);
  from = origin;
  to = origin + direction * (length / dirLength);
  return true;
}

std::optional<RaycastHit> HitOf(bool found, const PhysicsHit& hit, float length) {
  if (!found) return std::nullopt;
  // The fraction is of the cut length, not of the caller's maxDistance: 0.25 of a cast of length
  // 10 is a distance of 2.5.
  return RaycastHit{EntryOfUser(hit.user)->collider, hit.point, hit.normal, hit.fraction * length};
}

// Stops an exception thrown by one listener from ending the round of notices: it is reported under
// `where` and the caller goes on to the next listener.
void Guarded(const char* where, auto&& f) {
  try {
    f();
  } catch (...) {
    ReportHandlerFailure(where);
  }
}

// The backend from the physics module, or null (logged) when the module
// cannot be loaded: the world then takes no colliders and its casts meet nothing.
std::unique_ptr<PhysicsBackend> LoadBackend(const PhysicsRules* rules) {
  // The symbol comes back untyped, so this cast is only as good as the match between the module's
  // function and PhysicsBackendFactory. The version number passed below guards the interface
  // itself.
  auto* create = reinterpret_cast<PhysicsBackendFactory*>(engine_module::Find(kPhysicsModuleFile, kPhysicsBackendFactory));
  if (!create) return nullptr;
  std::unique_ptr<PhysicsBackend> backend(create(kPhysicsBackendVersion, rules));
  if (!backend)
    platform_log::Write(LogLevel::Error, "the module " + engine_module::PathOf(kPhysicsModuleFile) +
                                             " was built for another version of the engine");
  return backend;
}

}  // namespace

// Holds the backend and is also the rules object the backend asks. It lives on the heap behind
// impl_, so the address given to the backend stays the same.
struct PhysicsWorld::Impl final : PhysicsRules {
  const LayerCollisionMatrix* matrix = nullptr;
  std::unique_ptr<PhysicsBackend> backend;
  std::vector<PhysicsTouch> touches;  // scratch of CollectPairs
  Vec3 gravity{0, -9.81f, 0};         // while there is no backend

  // Reads layer, trigger and kind from the entries, not from the nodes, so an entry has to be up
  // to date before the backend is made to ask.
  bool PairAllowed(const void* userA, const void* userB) const override {
    const PhysicsEntry* a = EntryOfUser(userA);
    const PhysicsEntry* b = EntryOfUser(userB);
    return matrix->Collides(a->layer, b->layer) && Eligible(*a, *b);
  }
};

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {
  // Set before the backend is loaded, because PairAllowed follows this pointer without a check.
  impl_->matrix = &matrix_;
  impl_->backend = LoadBackend(impl_.get());
}

// Bodies are freed while the backend is still alive, and colliders that outlive the world lose
// their pointers into it. With no backend order_ is empty, so the null pointer is never followed.
PhysicsWorld::~PhysicsWorld() {
  for (PhysicsEntry* e : order_) {
    impl_->backend->Remove(e->body);
    e->collider->entry_ = nullptr;
    e->collider->world_ = nullptr;
  }
}

PhysicsWorld* PhysicsWorld::Current() {
  Player* p = Player::Current();
  return p ? &p->physics() : nullptr;
}

Vec3 PhysicsWorld::gravity() const { return impl_->backend ? impl_->backend->gravity() : impl_->gravity; }
void PhysicsWorld::SetGravity(Vec3 g) {
  // Without a backend the value is kept locally, so gravity() still returns what was set.
  if (impl_->backend) impl_->backend->SetGravity(g);
  else impl_->gravity = g;
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (!LayerCollisionMatrix::Valid(a) || !LayerCollisionMatrix::Valid(b)) {
    platform_log::Write(LogLevel::Warning, "Physics.IgnoreLayerCollision: layers are 0 to 31, got " +
                                               std::to_string(a) + " and " + std::to_string(b));
    return;
  }
  // Setting a pair to what it already is must not raise the flag, since the flag makes the next
  // SyncIn refresh the pairs of every body.
  if (matrix_.Collides(a, b) == !ignore) return;
  matrix_.Ignore(a, b, ignore);
  matrixChanged_ = true;
}

PhysicsEntry* PhysicsWorld::EntryOf(const Collider& collider) const {
  auto it = entries_.find(&collider);
  return it == entries_.end() ? nullptr : it->second.get();
}

// Builds the entry and its body from the collider, its node and its Rigidbody. Shape, trigger
// flag, kind, mass and damping are read once here; SyncIn later follows only layer and pose.
// Returns true if the collider is already in. Each refusal comes before anything is registered, so
// a false return leaves the world unchanged.
bool PhysicsWorld::Add(Collider& collider) {
  if (EntryOf(collider)) return true;
  Node* node = collider.node();
  if (!impl_->backend) {
    platform_log::Write(LogLevel::Error, std::string("physics: ") + collider.TypeName() + " on '" + node->name() +
                                             "': the physics module is not loaded; the collider is left out");
    return false;
  }
  const Vec3 s = node->lossyScale();
  std::string error;
  // Mirrored nodes have negative scale, but a shape needs sizes: a scale of (-2,1,1) is passed as
  // (2,1,1).
  std::optional<PhysicsShape> shape = collider.MakeShape({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)}, error);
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
  // The pose kept is that of the collider's centre, not of the node's origin. SyncIn compares
  // against the same point and SyncOut undoes the offset.
  e->syncedPosition = node->TransformPoint(collider.center);
  e->syncedRotation = node->rotation();
  PhysicsBodyDesc desc;
  desc.shape = *shape;
  desc.position = e->syncedPosition;
  desc.rotation = e->syncedRotation;
  desc.trigger = e->trigger;

  Rigidbody* rb = collider.attachedRigidbody();
  if (rb) {
    // One body has one shape: a second collider on its node would be a second body pulling apart from it.
    std::vector<Collider*> siblings;
    node->GetComponents(siblings);
    for (Collider* other : siblings)
      if (other != &collider && other->entry_ && other->entry_->hasBody()) {
        platform_log::Write(LogLevel::Warning, std::string("physics: ") + collider.TypeName() + " on '" + node->name() +
                                                   "': its Rigidbody already has the " + other->TypeName() +
                                                   "; a body takes one collider, this one is left out");
        return false;
      }
    e->bodyRef = rb->ref();
    e->kind = rb->isKinematic ? BodyKind::Kinematic : BodyKind::Dynamic;
    float mass = rb->mass;
    // Zero, negative, infinite and NaN masses all end here. Kinematic bodies skip the warning, as
    // their mass is set to 0 below whatever the Rigidbody says.
    if (e->kind == BodyKind::Dynamic && !(mass > 0 && std::isfinite(mass))) {
      platform_log::Write(LogLevel::Warning, "physics: Rigidbody on '" + node->name() + "': mass must be positive, got " +
                                                 std::to_string(mass) + "; using 1");
      mass = 1;
    }
    if (e->kind == BodyKind::Kinematic) mass = 0;
    desc.kind = e->kind;
    desc.mass = mass;
    // The backend receives damping between 0 and 1, so a drag of 5 acts as 1.
    desc.linearDamping = std::clamp(rb->drag, 0.0f, 1.0f);
    desc.angularDamping = std::clamp(rb->angularDrag, 0.0f, 1.0f);
    desc.freezeRotation = rb->freezeRotation;
    desc.useGravity = rb->useGravity;
  }
  e->backend = impl_->backend.get();
  // The entry is filled in first because the backend may ask PairAllowed about it as soon as the
  // body is added. The pointer handed over stays good when the unique_ptr moves into entries_, as
  // the entry itself does not move.
  e->body = impl_->backend->Add(desc, e);
  collider.world_ = this;
  collider.entry_ = e;
  order_.push_back(e);
  entries_.emplace(&collider, std::move(entry));
  return true;
}

// Takes the collider out at once, even in the middle of notices. The body goes before the entry it
// points to, and the pairs are turned into departures while the entry's id can still be read.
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
  impl_->backend->Remove(e->body);
  // Deliver and CallListeners compare this counter with an earlier value to learn that a collider
  // has left, so it has to change with each removal.
  ++removals_;
  std::erase(order_, e);
  collider.entry_ = nullptr;
  collider.world_ = nullptr;
  entries_.erase(it);
}

// The order matters: SyncIn has to record velocities before the solver changes them, and
// CollectPairs has to run before Notify, which uses contact records that last only until the next
// step.
void PhysicsWorld::Step(float dt) {
  SyncIn();
  if (impl_->backend) impl_->backend->Step(dt);
  SyncOut();
  CollectPairs();
  Notify();
}

void PhysicsWorld::SyncIn() {
  for (PhysicsEntry* e : order_) {
    // Taken before the step, because afterwards the solver has already changed the speed at which
    // the bodies met. FillCollision reports the difference.
    if (e->hasBody()) e->velocityBefore = impl_->backend->velocity(e->body);
    Node* node = e->collider->node();
    bool refresh = matrixChanged_;
    if (node->layer() != e->layer) {
      // The entry's layer is updated before RefreshPairs, since PairAllowed reads it from there.
      e->layer = node->layer();
      refresh = true;
    }
    if (refresh) impl_->backend->RefreshPairs(e->body);
    const Vec3 p = node->TransformPoint(e->collider->center);
    const Quat q = node->rotation();
    // The comparison is exact on purpose. SetPose wakes a dynamic body, so calling it for a node
    // that has not moved would keep that body from sleeping.
    if (p == e->syncedPosition && q == e->syncedRotation) continue;
    e->syncedPosition = p;
    e->syncedRotation = q;
    impl_->backend->SetPose(e->body, p, q);  // a dynamic body a script moved jumps there
  }
  matrixChanged_ = false;
}

// Writes simulated poses back to the nodes of dynamic bodies that are awake. Kinematic and static
// bodies follow their nodes, so nothing comes back for them.
void PhysicsWorld::SyncOut() {
  for (PhysicsEntry* e : order_) {
    Vec3 p;
    Quat q;
    if (e->kind != BodyKind::Dynamic || !impl_->backend->ActivePose(e->body, p, q)) continue;
    Node* node = e->collider->node();
    node->SetRotation(q);
    // Goes from the collider's centre back to the node's origin. With center (0,1,0), scale 2 and
    // no rotation, a body at height 5 puts the node at height 3.
    node->SetPosition(p - q.Rotate(e->collider->center * node->lossyScale()));
    // Read back what the node now says, so rounding is not taken for a move.
    e->syncedPosition = node->TransformPoint(e->collider->center);
    e->syncedRotation = node->rotation();
  }
}

// Builds this step's list of touching pairs, sorted by key and without duplicates, which the merge
// in Notify depends on.
void PhysicsWorld::CollectPairs() {
  current_.clear();
  impl_->touches.clear();
  if (impl_->backend) impl_->backend->Touching(kTouchSlop, impl_->touches);
  for (const PhysicsTouch& t : impl_->touches) {
    PhysicsEntry* a = EntryOfUser(t.userA);
    PhysicsEntry* b = EntryOfUser(t.userB);
    if (!a || !b || !Eligible(*a, *b)) continue;
    // The smaller id goes first, so a pair has the same key whichever way round the backend
    // reports it: 7 and 3 become (3,7) just as 3 and 7 do.
    if (a->id > b->id) std::swap(a, b);
    current_.push_back({{a->id, b->id}, {a, b, a->trigger || b->trigger, t.manifold}, a->colliderRef, b->colliderRef});
  }
  std::sort(current_.begin(), current_.end(), [](const PairRecord& x, const PairRecord& y) { return x.key < y.key; });
  // The backend may list a pair more than once; one record stays, so a listener gets one call per
  // pair and step.
  current_.erase(std::unique(current_.begin(), current_.end(),
                             [](const PairRecord& x, const PairRecord& y) { return x.key == y.key; }),
                 current_.end());
}

// Resolves a collider only if it is still in the world under the same entry. One that was removed
// and added again has a new id and gives null, so it does not hear about its former pairs.
Collider* PhysicsWorld::Live(ObjectRef ref, uint64_t id) const {
  auto* c = static_cast<Collider*>(ResolveObject(ref));
  return c && c->entry_ && c->entry_->id == id ? c : nullptr;
}

// Compares last step's pairs with this step's and tells both sides. All events are worked out
// before the first listener runs, so what a listener does cannot disturb the comparison.
void PhysicsWorld::Notify() {
  notifyRemovals_ = removals_;
  events_.clear();
  size_t i = 0, j = 0;
  // A merge of two sorted lists, with phase 0 for enter, 1 for stay and 2 for exit. If pairs_
  // holds (1,2) and (1,4) and current_ holds (1,2) and (3,4), then (1,2) stays, (1,4) exits and
  // (3,4) enters.
  while (i < pairs_.size() || j < current_.size()) {
    if (j == current_.size() || (i < pairs_.size() && pairs_[i].key < current_[j].key)) {
      events_.push_back({pairs_[i++], 2});
    } else if (i == pairs_.size() || current_[j].key < pairs_[i].key) {
      events_.push_back({current_[j++], 0});
    } else {
      // A staying pair is taken from current_, because the old record's manifold belongs to an
      // earlier step.
      events_.push_back({current_[j++], 1});
      ++i;
    }
  }
  // Swapped before any listener runs, so that a Remove called from one finds this step's pairs in
  // pairs_ and queues their exits for the next step.
  pairs_.swap(current_);

  // Exits of pairs whose collider left the world since the last step come first.
  std::vector<Departed> departed;
  // Moved to a local list, since a listener that removes a collider appends to departed_ while
  // this loop runs.
  departed.swap(departed_);
  for (const Departed& d : departed)
    DeliverExit(static_cast<Collider*>(ResolveObject(d.survivor)), static_cast<Collider*>(ResolveObject(d.gone)),
                d.trigger);

  for (const Event& ev : events_) {
    Deliver(ev.rec, ev.phase, true);
    Deliver(ev.rec, ev.phase, false);
  }
}

// Fills the shared scratch_ as seen from one side. The relative velocity is the other's minus
// self's: a body falling at -3 onto one at rest is given +3. Both entries must still be in the
// world, which Deliver makes sure of first.
void PhysicsWorld::FillCollision(const PairRecord& rec, bool selfIsA) {
  PhysicsEntry* self = selfIsA ? rec.pair.a : rec.pair.b;
  PhysicsEntry* other = selfIsA ? rec.pair.b : rec.pair.a;
  scratch_.collider = other->collider;
  scratch_.rigidbody = static_cast<Rigidbody*>(ResolveObject(other->bodyRef));
  scratch_.gameObject = other->collider->node();
  scratch_.relativeVelocity = other->velocityBefore - self->velocityBefore;
  scratch_.contacts.clear();
  if (rec.pair.manifold) impl_->backend->Contacts(rec.pair.manifold, self->body, kTouchSlop, scratch_.contacts);
}

namespace {

// Marks a type that lacks the base. Zero would not do, because it is a real offset when the base
// starts at the component's own address.
constexpr std::ptrdiff_t kNot = PTRDIFF_MIN;

// Indexed by the event's phase, as is the trigger table below; the names say which handler failed
// when one throws.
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
      // The casts are done once per concrete type and kept as byte offsets from the Component
      // pointer, which are the same for all objects of that type. Should one type have two
      // type_info objects, it merely gets two rows.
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
  // Rebuilt on every call, because a component can be disabled or marked for destruction without
  // the cached list changing.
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
  // State from before the first call. As long as both counters match, the loop can skip resolving
  // references, which is the usual case.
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

// Tells one side of a pair about one phase. It uses the entries' raw pointers until something
// leaves the world, then looks both colliders up by reference and id.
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
      // An earlier listener in this same round may have removed the other collider, so after a
      // removal it is fetched through the handle instead of the raw pointer.
      Collider* o = removals_ == notifyRemovals_ ? other : otherRef.Get();
      if (phase == 0) l->OnTriggerEnter(o);
      else if (phase == 1) l->OnTriggerStay(o);
      else l->OnTriggerExit(o);
    });
    return;
  }
  // The record of an exiting pair comes from an earlier step and its manifold is no longer valid,
  // so exits carry no contacts and a zero velocity.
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

// Delivers an exit when the other collider has left the world. `other` is null if it has been
// destroyed, and listeners then receive null; `self` may be gone as well, in which case nobody is
// told.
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
  Vec3 from, to;
  float length = 0;
  if (!impl_->backend || !CastRay(origin, direction, maxDistance, from, to, length)) return std::nullopt;
  PhysicsHit hit{};
  // HitOf takes the hit by reference, so it reads what the cast wrote whichever argument is
  // evaluated first. Passing it by value would lose that guarantee.
  return HitOf(impl_->backend->Raycast(from, to, QueryFilter(layerMask, triggers), hit), hit, length);
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask,
                                                 QueryTriggerInteraction triggers) const {
  std::vector<RaycastHit> hits;
  Vec3 from, to;
  float length = 0;
  if (!impl_->backend || !CastRay(origin, direction, maxDistance, from, to, length)) return hits;
  std::vector<PhysicsHit> found;
  impl_->backend->RaycastAll(from, to, QueryFilter(layerMask, triggers), found);
  for (const PhysicsHit& h : found) hits.push_back(*HitOf(true, h, length));
  // Nearest first. The sort is not stable, so hits at equal distance come in no fixed order.
  std::sort(hits.begin(), hits.end(), [](const RaycastHit& x, const RaycastHit& y) { return x.distance < y.distance; });
  return hits;
}

std::optional<RaycastHit> PhysicsWorld::SphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                                                   uint32_t layerMask, QueryTriggerInteraction triggers) const {
  Vec3 from, to;
  float length = 0;
  if (!impl_->backend || !(radius > 0) || !CastRay(origin, direction, maxDistance, from, to, length))
    return std::nullopt;
  PhysicsHit hit{};
  return HitOf(impl_->backend->SphereCast(radius, from, to, QueryFilter(layerMask, triggers), hit), hit, length);
}

std::optional<RaycastHit> PhysicsWorld::CapsuleCast(Vec3 point1, Vec3 point2, float radius, Vec3 direction,
                                                    float maxDistance, uint32_t layerMask,
                                                    QueryTriggerInteraction triggers, const Collider* ignore) const {
  Vec3 from, to;
  float length = 0;
  // The cast follows the capsule's middle, and the axis passed is the vector between the cap
  // centres: points (0,0,0) and (0,2,0) give a centre of (0,1,0) and an axis of (0,2,0). The
  // distance returned is how far that middle travels.
  const Vec3 centre = (point1 + point2) * 0.5f;
  if (!impl_->backend || !(radius > 0) || !CastRay(centre, direction, maxDistance, from, to, length))
    return std::nullopt;
  PhysicsHit hit{};
  const bool found =
      impl_->backend->CapsuleCast(point2 - point1, radius, from, to, QueryFilter(layerMask, triggers, ignore), hit);
  return HitOf(found, hit, length);
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(Vec3 center, float radius, uint32_t layerMask,
                                                   QueryTriggerInteraction triggers) const {
  if (!impl_->backend || !(radius > 0)) return {};
  std::vector<void*> users;
  // The backend lists each body once in the order met, so the result needs no clearing of
  // duplicates but is not sorted by distance.
  impl_->backend->OverlapSphere(center, radius, kTouchSlop, QueryFilter(layerMask, triggers), users);
  std::vector<Collider*> found;
  found.reserve(users.size());
  for (void* user : users) found.push_back(EntryOfUser(user)->collider);
  return found;
}

}  // namespace engine
