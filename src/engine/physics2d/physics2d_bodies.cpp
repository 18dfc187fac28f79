/*
 * Ties Rigidbody2D and Collider2D components to Box2D bodies and fixtures. A collider puts its
 * shapes on the nearest Rigidbody2D at or above its node, or on a static body of its own when
 * there is none. Changes of shape go through Rebuild, which detaches, picks the body and calls
 * AddShapes, which comes back through AddFixture. Pointers run both ways, from user data to
 * component and from component to body or fixture, so whichever side goes first must clear the
 * other's.
 */
#include <box2d/box2d.h>

#include <cmath>

#include "engine/log.h"
#include "engine/node.h"
#include "engine/physics2d/physics2d.h"

namespace engine {
namespace {

constexpr float kDegrees = 180.0f / 3.14159265358979f;

b2BodyType ToBox2D(RigidbodyType2D t) {
  switch (t) {
    case RigidbodyType2D::Kinematic: return b2_kinematicBody;
    case RigidbodyType2D::Static: return b2_staticBody;
    case RigidbodyType2D::Dynamic: break;
  }
  return b2_dynamicBody;
}

b2Body* MakeBody(Behaviour* owner, b2BodyType type, bool mayCreateWorld = true) {
  Physics2DWorld* w = Physics2DWorld::Get(mayCreateWorld);
  if (!w) return nullptr;
  const Node* n = owner->node();
  const Quat q = n->rotation();
  b2BodyDef def;
  def.type = type;
  def.position = {n->position().x, n->position().y};
  // Angle in radians about z. A quarter turn has q.z = q.w = 0.707, so atan2 gives pi/4 and
  // doubling it gives pi/2.
  def.angle = 2.0f * std::atan2(q.z, q.w);
  // Stored as a Behaviour pointer because the world reads it back as that type, then tells a
  // Rigidbody2D from a Collider2D by dynamic_cast.
  def.userData.pointer = reinterpret_cast<uintptr_t>(owner);
  return w->world().CreateBody(&def);
}

// Colliders on the node and below it that belong to `rb` (no nearer body between).
void RebuildColliders(Node* n, Rigidbody2D* rb) {
  std::vector<Collider2D*> colliders;
  n->GetComponents(colliders);
  for (Collider2D* c : colliders)
    if (c->attachedRigidbody() == rb) c->Rebuild();
  // The walk also enters subtrees below a nearer body; the attachedRigidbody test above leaves
  // their colliders alone.
  for (size_t i = 0; i < n->childCount(); ++i) RebuildColliders(n->GetChild(i), rb);
}

}  // namespace

// ---- Rigidbody2D ----

Rigidbody2D::~Rigidbody2D() { OnDestroy(); }

b2Body* Rigidbody2D::body() {
  if (!body_) {
    body_ = MakeBody(this, ToBox2D(type_));
    if (body_) {
      body_->SetGravityScale(gravityScale_);
      body_->SetFixedRotation(fixedRotation_);
      // A collider may ask for the body while this component is disabled; the body then stays out
      // of the simulation until OnEnable.
      body_->SetEnabled(isActiveAndEnabled());
    }
  }
  return body_;
}

void Rigidbody2D::Awake() {
  body();
  // Colliders built before this component came sit on static bodies of their own; rebuilding moves
  // them onto this one.
  RebuildColliders(node(), this);
}

void Rigidbody2D::OnEnable() {
  if (body()) body_->SetEnabled(true);
}

void Rigidbody2D::OnDisable() {
  if (body_) body_->SetEnabled(false);
}

void Rigidbody2D::OnDestroy() {
  // The destructor calls this again after a normal destroy, and the null pointer makes that second
  // call do nothing.
  if (!body_) return;
  b2Body* b = body_;
  body_ = nullptr;
  // Colliders riding on it lose their fixtures with it, and get a body of their own.
  std::vector<Collider2D*> riders;
  for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
    auto* c = reinterpret_cast<Collider2D*>(f->GetUserData().pointer);
    // Cleared before DestroyBody frees the fixtures, or the Detach inside Rebuild would destroy
    // them a second time.
    c->fixtures_.clear();
    riders.push_back(c);
  }
  b->GetWorld()->DestroyBody(b);
  for (Collider2D* c : riders)
    if (!c->destroyPending()) c->Rebuild(false);
}

void Rigidbody2D::SetBodyType(RigidbodyType2D t) {
  type_ = t;
  if (body_) body_->SetType(ToBox2D(t));
}

float Rigidbody2D::gravityScale() const { return gravityScale_; }

void Rigidbody2D::SetGravityScale(float s) {
  gravityScale_ = s;
  if (body_) body_->SetGravityScale(s);
}

float Rigidbody2D::mass() const { return body_ ? body_->GetMass() : 0; }

Vec2 Rigidbody2D::velocity() const {
  if (!body_) return {};
  const b2Vec2 v = body_->GetLinearVelocity();
  return {v.x, v.y};
}

void Rigidbody2D::SetVelocity(Vec2 v) {
  if (body()) body_->SetLinearVelocity({v.x, v.y});
}

float Rigidbody2D::angularVelocity() const { return body_ ? body_->GetAngularVelocity() * kDegrees : 0; }

void Rigidbody2D::SetAngularVelocity(float degrees) {
  // Box2D works in radians: 180 degrees per second becomes about 3.14.
  if (body()) body_->SetAngularVelocity(degrees / kDegrees);
}

bool Rigidbody2D::fixedRotation() const { return fixedRotation_; }

void Rigidbody2D::SetFixedRotation(bool fixed) {
  fixedRotation_ = fixed;
  if (body_) body_->SetFixedRotation(fixed);
}

void Rigidbody2D::AddForce(Vec2 f) {
  if (body()) body_->ApplyForceToCenter({f.x, f.y}, true);
}

void Rigidbody2D::AddImpulse(Vec2 i) {
  if (body()) body_->ApplyLinearImpulseToCenter({i.x, i.y}, true);
}

// Only noted here; FixedUpdate turns it into a velocity for one step. A second call before that
// step replaces the first.
void Rigidbody2D::MovePosition(Vec2 p) { movePosition_ = p; }

Vec2 Rigidbody2D::position() const {
  if (!body_) return {node()->position().x, node()->position().y};
  const b2Vec2 p = body_->GetPosition();
  return {p.x, p.y};
}

// ---- Collider2D ----

Collider2D::~Collider2D() { Detach(); }

// A body about to be destroyed is passed over, so its colliders find the next one up or none. A
// disabled one still counts.
Rigidbody2D* Collider2D::attachedRigidbody() const {
  for (Node* n = node(); n; n = n->parent())
    if (auto* rb = n->GetComponent<Rigidbody2D>(); rb && !rb->destroyPending()) return rb;
  return nullptr;
}

void Collider2D::Detach() {
  // Fixtures go before the own body, since destroying that body would free them too.
  for (b2Fixture* f : fixtures_) f->GetBody()->DestroyFixture(f);
  fixtures_.clear();
  if (ownBody_) ownBody_->GetWorld()->DestroyBody(ownBody_);
  ownBody_ = nullptr;
}

void Collider2D::Rebuild(bool mayCreateWorld) {
  Detach();
  if (destroyPending() || !isActiveAndEnabled()) return;
  Rigidbody2D* rb = attachedRigidbody();
  b2Body* body = rb ? rb->body_ : nullptr;
  if (rb && !body && mayCreateWorld) body = rb->body();
  Vec2 offset = offset_;
  if (body) {
    // Placed relative to the body's node.
    const Vec3 local = rb->node()->InverseTransformPoint(node()->TransformPoint({offset_.x, offset_.y, 0}));
    // With both nodes unrotated and unscaled, a collider node 2 to the right of the body's node
    // and an offset of 1 give 3.
    offset = {local.x, local.y};
  } else if (rb) {
    // A Rigidbody2D without a Box2D body gets no static substitute; the collider stays without
    // shapes until a later rebuild.
    return;
  } else {
    body = ownBody_ = MakeBody(this, b2_staticBody, mayCreateWorld);
    if (!body) return;
  }
  const Vec3 s = node()->lossyScale();
  AddShapes(body, offset, {std::fabs(s.x), std::fabs(s.y)});
}

void Collider2D::AddFixture(b2Body* body, const void* shape) {
  b2FixtureDef def;
  def.shape = static_cast<const b2Shape*>(shape);
  def.density = density_;
  def.friction = friction;
  def.restitution = bounciness;
  def.isSensor = isTrigger_;
  def.userData.pointer = reinterpret_cast<uintptr_t>(this);
  // Box2D copies the shape, so callers may pass one from their stack.
  fixtures_.push_back(body->CreateFixture(&def));
}

void Collider2D::OnEnable() { Rebuild(); }
void Collider2D::OnDisable() { Detach(); }
void Collider2D::OnDestroy() { Detach(); }

void Collider2D::SetTrigger(bool trigger) {
  isTrigger_ = trigger;
  for (b2Fixture* f : fixtures_) f->SetSensor(trigger);
}

void Collider2D::SetOffset(Vec2 o) {
  offset_ = o;
  // An unbuilt collider just keeps the value; its next Rebuild reads it.
  if (built()) Rebuild();
}

void Collider2D::SetDensity(float d) {
  density_ = d;
  for (b2Fixture* f : fixtures_) f->SetDensity(d);
  // Box2D keeps the old mass until told to recompute. One call is enough, as all the fixtures sit
  // on the same body.
  if (!fixtures_.empty()) fixtures_.front()->GetBody()->ResetMassData();
}

bool Collider2D::OverlapPoint(Vec2 p) const {
  for (b2Fixture* f : fixtures_)
    if (f->TestPoint({p.x, p.y})) return true;
  return false;
}

void BoxCollider2D::SetSize(Vec2 s) {
  size_ = {std::fabs(s.x), std::fabs(s.y)};
  if (built()) Rebuild();
}

}  // namespace engine
