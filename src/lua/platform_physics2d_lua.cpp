// 2D bodies, colliders, their notices and queries, for scripts.
#include <stdexcept>

#include "engine/node.h"
#include "engine/physics2d/physics2d.h"
#include "lua/class_builder.h"
#include "lua/platform_lua.h"

namespace lua {
namespace {

using namespace engine;

// Exposes 2D bodies, colliders, contact records, event hooks and world queries to scripts. Members
// that have engine setters go through them, while plain fields such as friction are bound
// directly. World-wide calls fetch the current world through this helper, which raises a script
// error when no player is running. Contact and ray records are mostly read-only and derive the
// node or body from the collider they hold, giving nil when there is none.
Physics2DWorld& World2D() { return Running(Physics2DWorld::Get()); }

// Names the two ways AddForce can act. The values are written out because scripts pass the mode as
// a number, and Force has to stay 0 to match the default used when the mode is omitted.
enum class ForceMode2D { Force = 0, Impulse = 1 };

}  // namespace

void RegisterPhysics2DClasses(State& s) {

  EnumBuilder<RigidbodyType2D>(s, "RigidbodyType2D")
      .Value("Dynamic", RigidbodyType2D::Dynamic)
      .Value("Kinematic", RigidbodyType2D::Kinematic)
      .Value("Static", RigidbodyType2D::Static);
  EnumBuilder<ForceMode2D>(s, "ForceMode2D").Value("Force", ForceMode2D::Force).Value("Impulse", ForceMode2D::Impulse);
  ClassBuilder<Rigidbody2D>(s, "Rigidbody2D")
      .BaseClass<Behaviour>()
      .Property("bodyType", [](Rigidbody2D& r) { return r.bodyType(); },
                [](Rigidbody2D& r, int v) {
                  // The script passes a number, so it is checked against the three body types
                  // before the cast. For example, 3 throws and SetBodyType is not called.
                  if (v < 0 || v > 2) throw std::runtime_error("no body type " + std::to_string(v));
                  r.SetBodyType(static_cast<RigidbodyType2D>(v));
                })
      .Property("velocity", [](Rigidbody2D& r) { return r.velocity(); },
                [](Rigidbody2D& r, Vec2 v) { r.SetVelocity(v); })
      .Property("angularVelocity", [](Rigidbody2D& r) { return r.angularVelocity(); },
                [](Rigidbody2D& r, float v) { r.SetAngularVelocity(v); })
      .Property("gravityScale", [](Rigidbody2D& r) { return r.gravityScale(); },
                [](Rigidbody2D& r, float v) { r.SetGravityScale(v); })
      .Property("fixedRotation", [](Rigidbody2D& r) { return r.fixedRotation(); },
                [](Rigidbody2D& r, bool v) { r.SetFixedRotation(v); })
      .Property("mass", [](Rigidbody2D& r) { return r.mass(); })
      .Property("position", [](Rigidbody2D& r) { return r.position(); })
      .Method("AddForce", [](Rigidbody2D& r, Vec2 f, std::optional<int> mode) {
        // An omitted mode becomes 0, which is Force. Passing 1 takes the impulse branch instead.
        if (mode.value_or(0) == static_cast<int>(ForceMode2D::Impulse)) r.AddImpulse(f);
        else r.AddForce(f);
      })
      .Method("MovePosition", [](Rigidbody2D& r, Vec2 p) { r.MovePosition(p); });

  // The box, circle and polygon classes below name this as their base and add only their own shape
  // data. Trigger, offset and density changes go through setters, while friction and bounciness
  // are written straight to the fields.
  ClassBuilder<Collider2D>(s, "Collider2D")
      .BaseClass<Behaviour>()
      .Property("isTrigger", [](Collider2D& c) { return c.isTrigger(); }, [](Collider2D& c, bool v) { c.SetTrigger(v); })
      .Property("offset", [](Collider2D& c) { return c.offset(); }, [](Collider2D& c, Vec2 v) { c.SetOffset(v); })
      .Property("density", [](Collider2D& c) { return c.density(); }, [](Collider2D& c, float v) { c.SetDensity(v); })
      .Variable("friction", &Collider2D::friction)
      .Variable("bounciness", &Collider2D::bounciness)
      .Property("attachedRigidbody", [](Collider2D& c) { return c.attachedRigidbody(); })
      .Method("OverlapPoint", [](Collider2D& c, Vec2 p) { return c.OverlapPoint(p); });
  ClassBuilder<BoxCollider2D>(s, "BoxCollider2D")
      .BaseClass<Collider2D>()
      .Property("size", [](BoxCollider2D& c) { return c.size(); }, [](BoxCollider2D& c, Vec2 v) { c.SetSize(v); });
  ClassBuilder<CircleCollider2D>(s, "CircleCollider2D")
      .BaseClass<Collider2D>()
      .Property("radius", [](CircleCollider2D& c) { return c.radius(); },
                [](CircleCollider2D& c, float v) { c.SetRadius(v); });
  ClassBuilder<PolygonCollider2D>(s, "PolygonCollider2D")
      .BaseClass<Collider2D>()
      .Property("points", [](PolygonCollider2D& c) { return c.points(); },
                [](PolygonCollider2D& c, std::vector<Vec2> v) {
                  // SetPoints returns false when it refuses an outline, and that would go
                  // unnoticed if it were not raised here. The list is moved in, so it must not be
                  // read after this call.
                  if (!c.SetPoints(std::move(v))) throw std::runtime_error("the outline must be convex, of 3 to 8 points");
                });

  // The node and body are taken from otherCollider, the far side of the contact, and not from
  // collider. Both come out as nil if otherCollider is null, so a script can read them without
  // raising an error.
  ClassBuilder<Collision2D>(s, "Collision2D")
      .Property("collider", [](Collision2D& c) { return c.collider; })
      .Property("otherCollider", [](Collision2D& c) { return c.otherCollider; })
      .Property("gameObject", [](Collision2D& c) { return c.otherCollider ? c.otherCollider->node() : nullptr; })
      .Property("rigidbody", [](Collision2D& c) { return c.otherCollider ? c.otherCollider->attachedRigidbody() : nullptr; })
      .ReadOnly("point", &Collision2D::point)
      .ReadOnly("normal", &Collision2D::normal)
      .ReadOnly("relativeVelocity", &Collision2D::relativeVelocity);
  // The transform property returns the collider's node, so it is nil for a hit that holds no
  // collider.
  ClassBuilder<RaycastHit2D>(s, "RaycastHit2D")
      .Property("collider", [](RaycastHit2D& h) { return h.collider; })
      .Property("transform", [](RaycastHit2D& h) { return h.collider ? h.collider->node() : nullptr; })
      .ReadOnly("point", &RaycastHit2D::point)
      .ReadOnly("normal", &RaycastHit2D::normal)
      .ReadOnly("distance", &RaycastHit2D::distance)
      .ReadOnly("fraction", &RaycastHit2D::fraction);
  // These six hooks are bound as plain fields: collisions and triggers each have an enter, a stay
  // and an exit.
  ClassBuilder<Physics2DEvents>(s, "Physics2DEvents")
      .BaseClass<Behaviour>()
      .Variable("onCollisionEnter2D", &Physics2DEvents::onCollisionEnter2D)
      .Variable("onCollisionStay2D", &Physics2DEvents::onCollisionStay2D)
      .Variable("onCollisionExit2D", &Physics2DEvents::onCollisionExit2D)
      .Variable("onTriggerEnter2D", &Physics2DEvents::onTriggerEnter2D)
      .Variable("onTriggerStay2D", &Physics2DEvents::onTriggerStay2D)
      .Variable("onTriggerExit2D", &Physics2DEvents::onTriggerExit2D);
  // World2D() is called inside the lambdas and not once during registration. Classes can therefore
  // be registered before any player runs, and each call reaches the world that is current at that
  // moment.
  StaticLibraryBuilder(s, "Physics2D")
      .StaticProperty("gravity", [] { return World2D().gravity(); }, [](Vec2 g) { World2D().SetGravity(g); })
      .StaticFunction("Raycast", [](Vec2 origin, Vec2 direction, std::optional<float> distance,
                                    std::optional<int> layerMask) {
        // Without a distance the ray reaches 1,000,000 units, and without a mask it uses -1, which
        // has all layer bits set.
        return World2D().Raycast(origin, direction, distance.value_or(1e6f), layerMask.value_or(-1));
      })
      .StaticFunction("OverlapPoint", [](Vec2 point, std::optional<int> layerMask) -> Collider2D* {
        // The world fills a list, but the script receives only its first entry, in whatever order
        // the world added them, or nil when the list is empty.
        std::vector<Collider2D*> hits;
        World2D().OverlapPoint(point, layerMask.value_or(-1), hits);
        return hits.empty() ? nullptr : hits.front();
      });
}

}  // namespace lua
