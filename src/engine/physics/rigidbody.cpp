/*
 * Forwards a script's velocity, force and wake calls to the body that one of the node's colliders
 * has in the physics world. The component stores only settings: mass, kinematic and gravity
 * changes are saved in the fields and then every live collider of the node is refreshed, so that
 * its body is rebuilt from them. With no body, reads return zero and writes to the body are
 * dropped.
 */
#include "engine/physics/rigidbody.h"

#include <cmath>
#include <vector>

#include "engine/node.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_entry.h"

namespace engine {

// Searched anew on each call, because a refresh may replace the entry. With several colliders, the
// first in component order that has a body wins.
PhysicsEntry* Rigidbody::Body() const {
  if (!node()) return nullptr;
  std::vector<Collider*> colliders;
  node()->GetComponents(colliders);
  for (Collider* c : colliders)
    if (c->entry_ && c->entry_->hasBody()) return c->entry_;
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
  // An unchanged value returns early and spares the rebuild.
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
  PhysicsEntry* b = Body();
  return b ? b->backend->velocity(b->body) : Vec3{};
}

void Rigidbody::SetVelocity(Vec3 v) {
  if (PhysicsEntry* b = Body()) b->backend->SetVelocity(b->body, v);
}

Vec3 Rigidbody::angularVelocity() const {
  PhysicsEntry* b = Body();
  return b ? b->backend->angularVelocity(b->body) : Vec3{};
}

void Rigidbody::SetAngularVelocity(Vec3 v) {
  if (PhysicsEntry* b = Body()) b->backend->SetAngularVelocity(b->body, v);
}

void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
  PhysicsEntry* b = Body();
  // A kinematic body follows its node, so forces are dropped.
  if (!b || isKinematic) return;
  b->backend->AddForce(b->body, force, mode);
}

void Rigidbody::MovePosition(Vec3 position) {
  // The node is the source of truth between steps: the next step carries the body there.
  if (node()) node()->SetPosition(position);
  if (PhysicsEntry* b = Body()) b->backend->WakeUp(b->body);
}

bool Rigidbody::IsSleeping() const {
  PhysicsEntry* b = Body();
  // False also when there is no body at all.
  return b && !b->backend->IsActive(b->body);
}

void Rigidbody::WakeUp() {
  if (PhysicsEntry* b = Body()) b->backend->WakeUp(b->body);
}

}  // namespace engine
