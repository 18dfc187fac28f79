#include "engine/physics/rigidbody.h"

#include <cmath>
#include <vector>

#include "engine/node.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_entry.h"

namespace engine {

btRigidBody* Rigidbody::Body() const {
  if (!node()) return nullptr;
  std::vector<Collider*> colliders;
  node()->GetComponents(colliders);
  for (Collider* c : colliders)
    if (c->entry_ && c->entry_->body()) return c->entry_->body();
  return nullptr;
}

// Colliders of the node become bodies (or static again) when the body comes or goes.
void Rigidbody::RebuildColliders() {
  if (!node()) return;
  std::vector<Collider*> colliders;
  node()->GetComponents(colliders);
  for (Collider* c : colliders)
    if (!c->destroyPending()) c->Refresh();
}

void Rigidbody::OnEnable() { RebuildColliders(); }
void Rigidbody::OnDisable() { RebuildColliders(); }

void Rigidbody::SetMass(float m) {
  mass = m;
  RebuildColliders();
}

void Rigidbody::SetKinematic(bool kinematic) {
  if (isKinematic == kinematic) return;
  isKinematic = kinematic;
  RebuildColliders();
}

void Rigidbody::SetUseGravity(bool use) {
  if (useGravity == use) return;
  useGravity = use;
  RebuildColliders();
}

Vec3 Rigidbody::velocity() const {
  btRigidBody* b = Body();
  return b ? FromBt(b->getLinearVelocity()) : Vec3{};
}

void Rigidbody::SetVelocity(Vec3 v) {
  if (btRigidBody* b = Body()) {
    b->setLinearVelocity(ToBt(v));
    b->activate(true);
  }
}

Vec3 Rigidbody::angularVelocity() const {
  btRigidBody* b = Body();
  return b ? FromBt(b->getAngularVelocity()) : Vec3{};
}

void Rigidbody::SetAngularVelocity(Vec3 v) {
  if (btRigidBody* b = Body()) {
    b->setAngularVelocity(ToBt(v));
    b->activate(true);
  }
}

void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
  btRigidBody* b = Body();
  if (!b || isKinematic) return;
  const btVector3 f = ToBt(force);
  switch (mode) {
    case ForceMode::Force: b->applyCentralForce(f); break;
    case ForceMode::Impulse: b->applyCentralImpulse(f); break;
    case ForceMode::VelocityChange: b->setLinearVelocity(b->getLinearVelocity() + f); break;
    case ForceMode::Acceleration: b->applyCentralForce(f * (b->getInvMass() > 0 ? 1 / b->getInvMass() : 0)); break;
  }
  b->activate(true);
}

void Rigidbody::MovePosition(Vec3 position) {
  // The node is the source of truth between steps: the next step carries the body there.
  if (node()) node()->SetPosition(position);
  if (btRigidBody* b = Body()) b->activate(true);
}

bool Rigidbody::IsSleeping() const {
  btRigidBody* b = Body();
  return b && !b->isActive();
}

void Rigidbody::WakeUp() {
  if (btRigidBody* b = Body()) b->activate(true);
}

}  // namespace engine
