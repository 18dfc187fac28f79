/*
 * Pairs each physics component's type name and field names, as node templates spell them, with the
 * C++ members they fill, so a changed string here breaks the templates that use it while a renamed
 * member does not.
 */
#include "engine/physics/physics_types.h"

#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/templates/node_template.h"

namespace engine {

void RegisterPhysicsTemplateTypes() {
  TemplateRegistry::Register<CharacterController>(
      "CharacterController", Field("center", &CharacterController::center),
      Field("radius", &CharacterController::radius), Field("height", &CharacterController::height),
      Field("slopeLimit", &CharacterController::slopeLimit), Field("stepOffset", &CharacterController::stepOffset),
      Field("skinWidth", &CharacterController::skinWidth),
      Field("minMoveDistance", &CharacterController::minMoveDistance));
  TemplateRegistry::Register<BoxCollider>("BoxCollider", Field("isTrigger", &BoxCollider::isTrigger),
                                          Field("center", &BoxCollider::center), Field("size", &BoxCollider::size));
  TemplateRegistry::Register<SphereCollider>("SphereCollider", Field("isTrigger", &SphereCollider::isTrigger),
                                             Field("center", &SphereCollider::center),
                                             Field("radius", &SphereCollider::radius));
  // Direction is written as a letter and stored as 0, 1 or 2, the numbering PhysicsShape::axis
  // also uses; "Z" becomes 2. The two have to stay in step.
  TemplateRegistry::Register<CapsuleCollider>(
      "CapsuleCollider", Field("isTrigger", &CapsuleCollider::isTrigger), Field("center", &CapsuleCollider::center),
      Field("radius", &CapsuleCollider::radius), Field("height", &CapsuleCollider::height),
      EnumField("direction", &CapsuleCollider::direction, {{"X", 0}, {"Y", 1}, {"Z", 2}}));
  // No ranges are set here. PhysicsWorld::Add checks the values when the body is made: a dynamic
  // mass that is not positive and finite becomes 1, and both drags are clamped to 0 to 1.
  TemplateRegistry::Register<Rigidbody>("Rigidbody", Field("mass", &Rigidbody::mass),
                                        Field("isKinematic", &Rigidbody::isKinematic),
                                        Field("useGravity", &Rigidbody::useGravity), Field("drag", &Rigidbody::drag),
                                        Field("angularDrag", &Rigidbody::angularDrag),
                                        Field("freezeRotation", &Rigidbody::freezeRotation));
}

}  // namespace engine
