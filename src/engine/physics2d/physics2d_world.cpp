/*
 * Runs the Box2D world one fixed step at a time and carries the results to nodes and listeners.
 * FixedUpdate copies moved nodes into their bodies, steps, writes the non-static bodies of
 * Rigidbody2D components back, and then has Dispatch send the touches that Contacts recorded. User
 * data on bodies and fixtures leads from Box2D back to the components. Raycast and OverlapPoint
 * ask Box2D directly, so a node moved since the last step is still found where its body is.
 */
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/node.h"
#include "engine/physics2d/physics2d.h"
#include "engine/player.h"

namespace engine {
namespace {

constexpr float kDegrees = 180.0f / 3.14159265358979f;

Collider2D* ColliderOf(b2Fixture* f) { return reinterpret_cast<Collider2D*>(f->GetUserData().pointer); }

Behaviour* OwnerOf(b2Body* b) { return reinterpret_cast<Behaviour*>(b->GetUserData().pointer); }

float AngleOf(const Node* n) {
  const Quat q = n->rotation();
  return 2.0f * std::atan2(q.z, q.w);
}

// Calls f on each listener of the collider's node, passing over disabled or dying behaviours. The
// component count is read anew each turn because a notice may add or remove components. A null
// collider is accepted, for a side that is already gone.
template <class F>
void ForEachListener(Collider2D* c, F&& f) {
  if (!c || c->destroyPending()) return;
  Node* n = c->node();
  for (size_t i = 0; i < n->componentCount(); ++i)
    if (auto* l = dynamic_cast<Contact2DListener*>(n->GetComponentAt(i))) {
      auto* b = dynamic_cast<Behaviour*>(l);
      if (b && (!b->isActiveAndEnabled() || b->destroyPending())) continue;
      f(*l);
    }
}

}  // namespace

// Touches that began and ended during a step, recorded by Box2D's callbacks
// (which may not change the world) and sent as notices after the step.
struct Physics2DWorld::Contacts final : b2ContactListener {
  struct Pair {
    // Handles rather than raw pointers, since a collider may be destroyed between the recording
    // and the notice.
    Handle<Collider2D> a, b;
    bool trigger;
    Vec2 point, normal;
    Vec2 relative;  // A's velocity minus B's as the touch began, before the solver changed them
    // Compares the colliders only, so the end of a touch matches its beginning although point,
    // normal and velocity differ.
    bool operator==(const Pair& o) const { return a == o.a && b == o.b; }
  };
  std::vector<Pair> begun, ended, active;

  static Pair Make(b2Contact* c) {
    Pair p{ColliderOf(c->GetFixtureA()), ColliderOf(c->GetFixtureB()),
           c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor(), {}, {}, {}};
    // These are the velocities of the centres of mass; spin adds nothing.
    const b2Vec2 rel = c->GetFixtureA()->GetBody()->GetLinearVelocity() - c->GetFixtureB()->GetBody()->GetLinearVelocity();
    p.relative = {rel.x, rel.y};
    b2WorldManifold m;
    c->GetWorldManifold(&m);
    // Sensor contacts have no manifold points, and Box2D then leaves the world manifold unfilled,
    // so point and normal stay zero.
    if (c->GetManifold()->pointCount > 0) {
      p.point = {m.points[0].x, m.points[0].y};
      p.normal = {m.normal.x, m.normal.y};  // from A towards B
    }
    return p;
  }
  void BeginContact(b2Contact* c) override { begun.push_back(Make(c)); }
  void EndContact(b2Contact* c) override { ended.push_back(Make(c)); }
};

Physics2DWorld::Physics2DWorld()
    : world_(std::make_unique<b2World>(b2Vec2(0, -9.81f))), contacts_(std::make_unique<Contacts>()) {
  world_->SetContactListener(contacts_.get());
}

Physics2DWorld::~Physics2DWorld() {
  // Bodies and colliders outliving the world forget what they pointed into.
  for (b2Body* b = world_->GetBodyList(); b; b = b->GetNext()) {
    Behaviour* owner = OwnerOf(b);
    if (auto* rb = dynamic_cast<Rigidbody2D*>(owner)) rb->body_ = nullptr;
    if (auto* c = dynamic_cast<Collider2D*>(owner)) c->ownBody_ = nullptr;
    for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) ColliderOf(f)->fixtures_.clear();
  }
  // contacts_ is declared after world_ and therefore destroyed before it; the world must not keep
  // a pointer to it.
  world_->SetContactListener(nullptr);
}

Physics2DWorld* Physics2DWorld::Get(bool create) {
  Player* p = Player::Current();
  if (!p) return nullptr;
  // Looked up on each call, so the answer follows the current player. A world about to be
  // destroyed is passed over and, with `create`, replaced by a new one.
  if (auto* w = p->world().FindObjectOfType<Physics2DWorld>(true); w && !w->destroyPending()) return w;
  if (!create) return nullptr;
  Node* n = Node::Create("Physics2DWorld");
  n->SetHidden(true);
  n->DontDestroyOnLoad();
  return n->AddComponent<Physics2DWorld>();
}

Vec2 Physics2DWorld::gravity() const {
  const b2Vec2 g = world_->GetGravity();
  return {g.x, g.y};
}

void Physics2DWorld::SetGravity(Vec2 g) { world_->SetGravity({g.x, g.y}); }

void Physics2DWorld::FixedUpdate() {
  Player* p = Player::Current();
  const float dt = p ? p->time().fixedDeltaTime : 0.02f;
  // Nodes moved by scripts (and kinematic moves) reach their bodies first.
  for (b2Body* b = world_->GetBodyList(); b; b = b->GetNext()) {
    // The owner may also be a collider with a static body of its own; that body follows its node
    // in the same way.
    Behaviour* owner = OwnerOf(b);
    const Node* n = owner->node();
    const Vec3 pos = n->position();
    const float angle = AngleOf(n);
    auto* rb = dynamic_cast<Rigidbody2D*>(owner);
    if (rb && rb->movePosition_) {
      const Vec2 target = *rb->movePosition_;
      const b2Vec2 at = b->GetPosition();
      // A velocity that covers the way in one step, instead of a jump, lets the body push what it
      // meets: 1 unit in 0.02 s needs 50 units per second. The node's own position is not read in
      // this case.
      b->SetLinearVelocity({(target.x - at.x) / dt, (target.y - at.y) / dt});
      continue;
    }
    const b2Vec2 at = b->GetPosition();
    // The last step wrote a moving body's position to its node, so a difference beyond rounding
    // means that something else moved the node. SetTransform is left out otherwise.
    if (std::fabs(at.x - pos.x) > 1e-5f || std::fabs(at.y - pos.y) > 1e-5f || std::fabs(b->GetAngle() - angle) > 1e-5f)
      b->SetTransform({pos.x, pos.y}, angle);
  }
  world_->Step(dt, velocityIterations, positionIterations);
  for (b2Body* b = world_->GetBodyList(); b; b = b->GetNext()) {
    auto* rb = dynamic_cast<Rigidbody2D*>(OwnerOf(b));
    // Static bodies are not written back: for them the node leads.
    if (!rb || b->GetType() == b2_staticBody) continue;
    if (rb->movePosition_) {
      // Without this the body would coast on past its target in the following steps.
      b->SetLinearVelocity({0, 0});
      rb->movePosition_.reset();
    }
    Node* n = rb->node();
    const b2Vec2 at = b->GetPosition();
    // Box2D knows nothing of z, so the node keeps its own.
    n->SetPosition({at.x, at.y, n->position().z});
    if (!rb->fixedRotation_) n->SetRotation(Quat::Euler(0, 0, b->GetAngle() * kDegrees));
  }
  Dispatch();
}

void Physics2DWorld::Dispatch() {
  // Swapped out first: notices may destroy colliders, which ends more contacts.
  std::vector<Contacts::Pair> begun, ended;
  // Touches that end while the notices run are recorded in the emptied lists and wait for the next
  // dispatch.
  begun.swap(contacts_->begun);
  ended.swap(contacts_->ended);
  // Phase 0 is enter, 1 stay and 2 exit. Both sides are told, A's listeners first; when one
  // collider is gone, the other's listeners are still called.
  auto send = [&](const Contacts::Pair& p, int phase) {
    Collider2D* a = p.a.Get();
    Collider2D* b = p.b.Get();
    if (p.trigger) {
      ForEachListener(a, [&](Contact2DListener& l) {
        phase == 0 ? l.OnTriggerEnter2D(b) : phase == 1 ? l.OnTriggerStay2D(b) : l.OnTriggerExit2D(b);
      });
      ForEachListener(b, [&](Contact2DListener& l) {
        phase == 0 ? l.OnTriggerEnter2D(a) : phase == 1 ? l.OnTriggerStay2D(a) : l.OnTriggerExit2D(a);
      });
      return;
    }
    // The stored normal runs from A to B, and each side wants it pointing towards itself. If A
    // moves at (3, 0) into a resting B on its right, A is told normal (-1, 0) and velocity (3, 0),
    // B is told (1, 0) and (-3, 0).
    const Collision2D forA{p.a, p.b, p.point, p.normal * -1.0f, p.relative};
    const Collision2D forB{p.b, p.a, p.point, p.normal, p.relative * -1.0f};
    ForEachListener(a, [&](Contact2DListener& l) {
      phase == 0 ? l.OnCollisionEnter2D(forA) : phase == 1 ? l.OnCollisionStay2D(forA) : l.OnCollisionExit2D(forA);
    });
    ForEachListener(b, [&](Contact2DListener& l) {
      phase == 0 ? l.OnCollisionEnter2D(forB) : phase == 1 ? l.OnCollisionStay2D(forB) : l.OnCollisionExit2D(forB);
    });
  };
  std::vector<Contacts::Pair>& active = contacts_->active;
  // Taken before the new pairs are appended, so that a touch gets no stay notice in the step that
  // gave it its enter.
  const size_t staying = active.size();
  for (const Contacts::Pair& p : begun)
    if (std::find(active.begin(), active.end(), p) == active.end()) active.push_back(p);
  for (size_t i = 0; i < staying; ++i) {
    const Contacts::Pair p = active[i];
    if (std::find(ended.begin(), ended.end(), p) == ended.end()) send(p, 1);
  }
  // Enters go out before exits, so a touch that began and ended within one step is heard in that
  // order.
  for (const Contacts::Pair& p : begun) send(p, 0);
  for (const Contacts::Pair& p : ended) {
    auto it = std::find(active.begin(), active.end(), p);
    // Once a pair is erased, a further end record for it is ignored, so exit is sent once.
    if (it == active.end()) continue;
    active.erase(it);
    send(p, 2);
  }
}

std::optional<RaycastHit2D> Physics2DWorld::Raycast(Vec2 origin, Vec2 direction, float distance,
                                                    int layerMask) const {
  const float len = std::sqrt(direction.x * direction.x + direction.y * direction.y);
  // Written as negated comparisons so that NaN is refused along with zero and negative values.
  if (!(len > 0) || !(distance > 0)) return std::nullopt;
  // An infinite distance is allowed; without the cap, a direction of (1, 0) would multiply 0 by
  // infinity and make the end point NaN.
  const float reach = std::min(distance, 1e6f);
  const b2Vec2 from{origin.x, origin.y};
  const b2Vec2 to{origin.x + direction.x / len * reach, origin.y + direction.y / len * reach};
  struct Closest final : b2RayCastCallback {
    int mask;
    std::optional<RaycastHit2D> hit;
    float ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2& normal, float fraction) override {
      Collider2D* c = ColliderOf(f);
      // Layer 3 needs the mask bit of value 8. The `& 31` keeps the shift within the width of an
      // int.
      if (f->IsSensor() || !(mask & (1 << (c->node()->layer() & 31)))) return -1;  // ignore, go on
      hit = RaycastHit2D{c, {point.x, point.y}, {normal.x, normal.y}, 0, fraction};
      return fraction;  // only nearer hits from here on
    }
  } cb;
  cb.mask = layerMask;
  world_->RayCast(&cb, from, to);
  // The fraction is relative to the capped length: 0.25 of a reach of 20 is a distance of 5.
  if (cb.hit) cb.hit->distance = cb.hit->fraction * reach;
  return cb.hit;
}

void Physics2DWorld::OverlapPoint(Vec2 point, int layerMask, std::vector<Collider2D*>& out) const {
  out.clear();
  struct Query final : b2QueryCallback {
    b2Vec2 p;
    int mask;
    std::vector<Collider2D*>* out;
    bool ReportFixture(b2Fixture* f) override {
      Collider2D* c = ColliderOf(f);
      // The query finds fixtures by their bounding boxes, so TestPoint decides on the real shape.
      // A collider is listed once even if several of its fixtures match. Triggers are included,
      // unlike in Raycast.
      if ((mask & (1 << (c->node()->layer() & 31))) && f->TestPoint(p) &&
          std::find(out->begin(), out->end(), c) == out->end())
        out->push_back(c);
      // True asks Box2D to go on to the next fixture.
      return true;
    }
  } q;
  q.p = {point.x, point.y};
  q.mask = layerMask;
  q.out = &out;
  b2AABB box;
  // The query wants a box, so the point is widened by 0.001 each way; TestPoint still uses the
  // exact point.
  box.lowerBound = {point.x - 1e-3f, point.y - 1e-3f};
  box.upperBound = {point.x + 1e-3f, point.y + 1e-3f};
  world_->QueryAABB(&q, box);
}

// ---- Physics2DEvents ----

void Physics2DEvents::OnCollisionEnter2D(const Collision2D& c) { if (onCollisionEnter2D) onCollisionEnter2D(c); }
void Physics2DEvents::OnCollisionStay2D(const Collision2D& c) { if (onCollisionStay2D) onCollisionStay2D(c); }
void Physics2DEvents::OnCollisionExit2D(const Collision2D& c) { if (onCollisionExit2D) onCollisionExit2D(c); }
void Physics2DEvents::OnTriggerEnter2D(Collider2D* o) { if (onTriggerEnter2D) onTriggerEnter2D(o); }
void Physics2DEvents::OnTriggerStay2D(Collider2D* o) { if (onTriggerStay2D) onTriggerStay2D(o); }
void Physics2DEvents::OnTriggerExit2D(Collider2D* o) { if (onTriggerExit2D) onTriggerExit2D(o); }

// Drops the callbacks with whatever they hold, so that a later notice finds nothing to call.
void Physics2DEvents::OnDestroy() {
  onCollisionEnter2D = {};
  onCollisionStay2D = {};
  onCollisionExit2D = {};
  onTriggerEnter2D = {};
  onTriggerStay2D = {};
  onTriggerExit2D = {};
}

}  // namespace engine
