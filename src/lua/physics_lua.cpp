/*
 * Exposes colliders, the character controller, rigid bodies, contact data and world queries to Lua
 * scripts. Registration only stores bindings; the running world is looked up when a script calls a
 * Physics function, so this can run before a player exists, and such a call then raises an error.
 * Shape properties are written through a setter that also refreshes the collider, and rigid body
 * properties through the body's own Set methods, while plain variables are written directly. The
 * small helpers at the top turn omitted query arguments into defaults.
 */
#include "lua/physics_lua.h"

#include "engine/physics/character_controller.h"

#include <optional>

#include "engine/node.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/player.h"
#include "lua/class_builder.h"

namespace lua {
namespace {

// Fetches the current world anew on each call, so a binding never holds on to the world of an
// earlier run. With no world it throws, which spares the callers a null check.
engine::PhysicsWorld& World() {
  engine::PhysicsWorld* w = engine::PhysicsWorld::Current();
  if (!w) throw std::runtime_error("no player is running");
  return *w;
}

// Masks come as Lua numbers; -1 (every bit set) means every layer.
uint32_t Mask(std::optional<double> m) {
  // Goes through int64_t because converting a negative double straight to an unsigned type is
  // undefined; the second step keeps the low 32 bits. So -1 becomes 0xFFFFFFFF, and 5 selects
  // layers 0 and 2. Without an argument the engine's own all-layers constant is used.
  return m ? static_cast<uint32_t>(static_cast<int64_t>(*m)) : engine::kAllLayers;
}

// An omitted distance means an unbounded query.
float Distance(std::optional<float> d) { return d.value_or(std::numeric_limits<float>::infinity()); }

engine::QueryTriggerInteraction Triggers(std::optional<engine::QueryTriggerInteraction> q,
                                         engine::QueryTriggerInteraction fallback) {
  // The fallback is a parameter because the queries differ: the casts ignore triggers by default,
  // while OverlapSphere includes them.
  return q.value_or(fallback);
}

// Builds a property setter from a pointer to member: it stores the value, then calls Refresh, in
// that order so that Refresh sees the new value. Use it for fields the physics shape is made from;
// binding such a field with Variable would skip the Refresh call.
template <class C, class M>
auto RefreshingSetter(M C::*member) {
  return [member](C& c, M v) {
    c.*member = v;
    c.Refresh();
  };
}

}  // namespace

// Registers the whole physics surface in one go. Collider comes before the shapes and the
// controller that name it as their base; keep that order when adding a shape.
void RegisterPhysicsClasses(State& s) {
  using engine::Collider;
  // Optional last argument of the Physics queries; when it is left out, Triggers picks the
  // default.
  EnumBuilder<engine::QueryTriggerInteraction>(s, "QueryTriggerInteraction")
      .Value("Ignore", engine::QueryTriggerInteraction::Ignore)
      .Value("Collide", engine::QueryTriggerInteraction::Collide);
  // Passed as the optional second argument of Rigidbody.AddForce.
  EnumBuilder<engine::ForceMode>(s, "ForceMode")
      .Value("Force", engine::ForceMode::Force)
      .Value("Impulse", engine::ForceMode::Impulse)
      .Value("VelocityChange", engine::ForceMode::VelocityChange)
      .Value("Acceleration", engine::ForceMode::Acceleration);
  // Members common to all shapes. isTrigger and center call Refresh when written, and
  // attachedRigidbody and inWorld can only be read.
  ClassBuilder<Collider>(s, "Collider")
      .BaseClass<engine::Behaviour>()
      .Property("isTrigger", [](Collider& c) { return c.isTrigger; }, RefreshingSetter(&Collider::isTrigger))
      .Property("center", [](Collider& c) { return c.center; }, RefreshingSetter(&Collider::center))
      .Property("attachedRigidbody", &Collider::attachedRigidbody)
      .Property("inWorld", &Collider::inWorld);
  // Adds only its dimensions; trigger, center and body come from Collider. The sphere and capsule
  // below follow the same pattern.
  ClassBuilder<engine::BoxCollider>(s, "BoxCollider")
      .BaseClass<Collider>()
      .Property("size", [](engine::BoxCollider& c) { return c.size; }, RefreshingSetter(&engine::BoxCollider::size));
  ClassBuilder<engine::SphereCollider>(s, "SphereCollider")
      .BaseClass<Collider>()
      .Property("radius", [](engine::SphereCollider& c) { return c.radius; },
                RefreshingSetter(&engine::SphereCollider::radius));
  // Each of the three setters refreshes on its own, so setting radius, height and direction in
  // turn calls Refresh three times.
  ClassBuilder<engine::CapsuleCollider>(s, "CapsuleCollider")
      .BaseClass<Collider>()
      .Property("radius", [](engine::CapsuleCollider& c) { return c.radius; },
                RefreshingSetter(&engine::CapsuleCollider::radius))
      .Property("height", [](engine::CapsuleCollider& c) { return c.height; },
                RefreshingSetter(&engine::CapsuleCollider::height))
      .Property("direction", [](engine::CapsuleCollider& c) { return c.direction; },
                RefreshingSetter(&engine::CapsuleCollider::direction));
  using engine::CharacterController;
  // Move and collisionFlags return their result cast to int instead of this enum, so a result that
  // combines several flags can be passed on as well.
  EnumBuilder<engine::CollisionFlags>(s, "CollisionFlags")
      .Value("None", engine::CollisionFlags::None)
      .Value("Sides", engine::CollisionFlags::Sides)
      .Value("Above", engine::CollisionFlags::Above)
      .Value("Below", engine::CollisionFlags::Below);
  // What a controller reports about something it ran into. Controller and collider are held as
  // handles and resolved on each read, so they may be null if a script keeps the hit for later;
  // gameObject therefore tests the collider before asking for its node.
  ClassBuilder<engine::ControllerColliderHit>(s, "ControllerColliderHit")
      .Property("controller", [](engine::ControllerColliderHit& h) { return h.controller.Get(); })
      .Property("collider", [](engine::ControllerColliderHit& h) { return h.collider.Get(); })
      .Property("gameObject", [](engine::ControllerColliderHit& h) { return h.collider ? h.collider->node() : nullptr; })
      .ReadOnly("point", &engine::ControllerColliderHit::point)
      .ReadOnly("normal", &engine::ControllerColliderHit::normal)
      .ReadOnly("moveDirection", &engine::ControllerColliderHit::moveDirection)
      .ReadOnly("moveLength", &engine::ControllerColliderHit::moveLength);
  // Radius and height go through the refreshing setter because they change the shape. slopeLimit,
  // stepOffset, skinWidth and minMoveDistance are plain variables, and writing them triggers no
  // refresh. OnControllerColliderHit is a variable too: a script assigns its callback to it.
  ClassBuilder<CharacterController>(s, "CharacterController")
      .BaseClass<Collider>()
      .Method("Move", [](CharacterController& c, engine::Vec3 motion) { return static_cast<int>(c.Move(motion)); })
      .Function("SimpleMove", &CharacterController::SimpleMove)
      .Property("isGrounded", &CharacterController::isGrounded)
      .Property("velocity", &CharacterController::velocity)
      .Property("collisionFlags", [](CharacterController& c) { return static_cast<int>(c.collisionFlags()); })
      .Property("radius", [](CharacterController& c) { return c.radius; }, RefreshingSetter(&CharacterController::radius))
      .Property("height", [](CharacterController& c) { return c.height; }, RefreshingSetter(&CharacterController::height))
      .Variable("slopeLimit", &CharacterController::slopeLimit)
      .Variable("stepOffset", &CharacterController::stepOffset)
      .Variable("skinWidth", &CharacterController::skinWidth)
      .Variable("minMoveDistance", &CharacterController::minMoveDistance)
      .Variable("OnControllerColliderHit", &CharacterController::onColliderHit);
  using engine::Rigidbody;
  // Getters for mass, isKinematic and useGravity read the fields, but writes go through the Set
  // methods. Binding them as plain variables would bypass whatever those methods do besides
  // storing the value.
  ClassBuilder<Rigidbody>(s, "Rigidbody")
      .BaseClass<engine::Behaviour>()
      .Property("mass", [](Rigidbody& r) { return r.mass; }, &Rigidbody::SetMass)
      .Property("isKinematic", [](Rigidbody& r) { return r.isKinematic; }, &Rigidbody::SetKinematic)
      .Property("useGravity", [](Rigidbody& r) { return r.useGravity; }, &Rigidbody::SetUseGravity)
      .Property("velocity", &Rigidbody::velocity, &Rigidbody::SetVelocity)
      .Property("angularVelocity", &Rigidbody::angularVelocity, &Rigidbody::SetAngularVelocity)
      .Method("AddForce", [](Rigidbody& r, engine::Vec3 f, std::optional<engine::ForceMode> mode) {
        // Without a mode the vector is applied as ForceMode.Force.
        r.AddForce(f, mode.value_or(engine::ForceMode::Force));
      })
      .Function("MovePosition", &Rigidbody::MovePosition)
      .Function("IsSleeping", &Rigidbody::IsSleeping)
      .Function("WakeUp", &Rigidbody::WakeUp);
  // Read-only to scripts; GetContact hands these out as copies.
  ClassBuilder<engine::ContactPoint>(s, "ContactPoint")
      .ReadOnly("point", &engine::ContactPoint::point)
      .ReadOnly("normal", &engine::ContactPoint::normal)
      .ReadOnly("separation", &engine::ContactPoint::separation);
  // The objects are resolved from handles on each read, so one destroyed since the collision gives
  // null. gameObject and transform return the same node.
  ClassBuilder<engine::Collision>(s, "Collision")
      .Property("collider", [](engine::Collision& c) { return c.collider.Get(); })
      .Property("rigidbody", [](engine::Collision& c) { return c.rigidbody.Get(); })
      .Property("gameObject", [](engine::Collision& c) { return c.gameObject.Get(); })
      .Property("transform", [](engine::Collision& c) { return c.gameObject.Get(); })
      .ReadOnly("relativeVelocity", &engine::Collision::relativeVelocity)
      .Property("contactCount", [](engine::Collision& c) { return static_cast<int>(c.contacts.size()); })
      .Method("GetContact", [](engine::Collision& c, int i) -> std::optional<engine::ContactPoint> {
        // The index counts from 0, unlike Lua lists: with contactCount 2, the indices 0 and 1 are
        // valid, while 2 and -1 give an empty result instead of an error.
        if (i < 0 || static_cast<size_t>(i) >= c.contacts.size()) return std::nullopt;
        return c.contacts[static_cast<size_t>(i)];
      });
  // transform is the node of the collider that was hit, not of its rigid body, and it is null once
  // that collider is gone.
  ClassBuilder<engine::RaycastHit>(s, "RaycastHit")
      .Property("collider", [](engine::RaycastHit& h) { return h.collider.Get(); })
      .Property("transform", [](engine::RaycastHit& h) { return h.collider ? h.collider->node() : nullptr; })
      .ReadOnly("point", &engine::RaycastHit::point)
      .ReadOnly("normal", &engine::RaycastHit::normal)
      .ReadOnly("distance", &engine::RaycastHit::distance);
  using Q = engine::QueryTriggerInteraction;
  // Functions on the Physics table act on the current world, gravity included, so reading or
  // setting gravity without a running player raises the error from World.
  StaticLibraryBuilder(s, "Physics")
      .StaticProperty("gravity", [] { return World().gravity(); }, [](engine::Vec3 g) { World().SetGravity(g); })
      .StaticFunction("Raycast",
                      [](engine::Vec3 origin, engine::Vec3 direction, std::optional<float> maxDistance,
                         std::optional<double> mask, std::optional<Q> triggers) {
                        // With only origin and direction given, the ray has no length limit, tests
                        // all layers and ignores triggers.
                        return World().Raycast(origin, direction, Distance(maxDistance), Mask(mask),
                                               Triggers(triggers, Q::Ignore));
                      })
      .StaticFunction("RaycastAll",
                      [](engine::Vec3 origin, engine::Vec3 direction, std::optional<float> maxDistance,
                         std::optional<double> mask, std::optional<Q> triggers) {
                        return World().RaycastAll(origin, direction, Distance(maxDistance), Mask(mask),
                                                  Triggers(triggers, Q::Ignore));
                      })
      .StaticFunction("SphereCast",
                      [](engine::Vec3 origin, float radius, engine::Vec3 direction, std::optional<float> maxDistance,
                         std::optional<double> mask, std::optional<Q> triggers) {
                        // Same defaults as Raycast; the radius comes between origin and direction,
                        // so the optional arguments sit one place later.
                        return World().SphereCast(origin, radius, direction, Distance(maxDistance), Mask(mask),
                                                  Triggers(triggers, Q::Ignore));
                      })
      .StaticFunction("OverlapSphere",
                      [](engine::Vec3 center, float radius, std::optional<double> mask, std::optional<Q> triggers) {
                        // Triggers count here unless the script says otherwise, the opposite of
                        // the casts above. There is no distance argument, so the mask comes
                        // straight after the radius.
                        return World().OverlapSphere(center, radius, Mask(mask), Triggers(triggers, Q::Collide));
                      })
      .StaticFunction("IgnoreLayerCollision", [](int a, int b, std::optional<bool> ignore) {
        // Calling it with two layers turns collisions between them off; pass false as the third
        // argument to turn them on again.
        World().IgnoreLayerCollision(a, b, ignore.value_or(true));
      })
      .StaticFunction("GetIgnoreLayerCollision", [](int a, int b) { return World().GetIgnoreLayerCollision(a, b); });
}

}  // namespace lua
