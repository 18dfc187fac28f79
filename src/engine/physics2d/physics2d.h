#pragma once
// 2D physics over Box2D, in the XY plane: bodies follow and drive their
// nodes' positions and z rotations. A player's 2D world lives on a hidden
// node made on first use; it steps once per fixed step and then sends the
// contact and trigger notices of that step.
#include <memory>
#include <optional>
#include <vector>

#include "engine/component.h"
#include "engine/delegate.h"
#include "engine/math.h"

class b2Body;
class b2Fixture;
class b2World;

namespace engine {

class Collider2D;
class Rigidbody2D;

enum class RigidbodyType2D { Dynamic = 0, Kinematic = 1, Static = 2 };

// A touch between two colliders, seen from `collider`'s side.
struct Collision2D {
  Handle<Collider2D> collider;       // the one whose notice this is
  Handle<Collider2D> otherCollider;  // the one it touched
  Vec2 point;                        // a contact point (world), when touching
  Vec2 normal;                       // from the other collider towards this one
  Vec2 relativeVelocity;             // this body's velocity minus the other's as the touch began
};

struct RaycastHit2D {
  Handle<Collider2D> collider;
  Vec2 point;
  Vec2 normal;
  float distance = 0;
  float fraction = 0;
};

class Physics2DWorld final : public Behaviour {
 public:
  const char* TypeName() const override { return "Physics2DWorld"; }
  Physics2DWorld();
  ~Physics2DWorld() override;

  // The current player's world, made on first use when `create`; null
  // without a player (or without a world and not `create`).
  static Physics2DWorld* Get(bool create = true);

  Vec2 gravity() const;
  void SetGravity(Vec2 g);
  int velocityIterations = 8;
  int positionIterations = 3;

  // The nearest collider hit along the ray within `distance`, on the layers
  // of `layerMask`; triggers are skipped.
  std::optional<RaycastHit2D> Raycast(Vec2 origin, Vec2 direction, float distance, int layerMask) const;
  // Every collider containing the point.
  void OverlapPoint(Vec2 point, int layerMask, std::vector<Collider2D*>& out) const;

  // Steps the simulation by one fixed step and sends the notices.
  void FixedUpdate() override;
  b2World& world() { return *world_; }

 private:
  friend class Collider2D;
  friend class Rigidbody2D;
  struct Contacts;
  void Dispatch();
  std::unique_ptr<b2World> world_;
  std::unique_ptr<Contacts> contacts_;
};

class Rigidbody2D final : public Behaviour {
 public:
  const char* TypeName() const override { return "Rigidbody2D"; }
  ~Rigidbody2D() override;

  RigidbodyType2D bodyType() const { return type_; }
  void SetBodyType(RigidbodyType2D t);
  float gravityScale() const;
  void SetGravityScale(float s);
  float mass() const;
  Vec2 velocity() const;
  void SetVelocity(Vec2 v);
  float angularVelocity() const;  // degrees per second
  void SetAngularVelocity(float degrees);
  bool fixedRotation() const;
  void SetFixedRotation(bool fixed);
  void AddForce(Vec2 force);
  void AddImpulse(Vec2 impulse);
  // Kinematic bodies: moved there by the next step, pushing what is in the way.
  void MovePosition(Vec2 position);
  Vec2 position() const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // The Box2D body, made on first use.
  b2Body* body();

 private:
  friend class Physics2DWorld;
  friend class Collider2D;
  b2Body* body_ = nullptr;
  RigidbodyType2D type_ = RigidbodyType2D::Dynamic;
  float gravityScale_ = 1;
  bool fixedRotation_ = false;
  std::optional<Vec2> movePosition_;
};

// Receives the contact and trigger notices of its node's colliders: a
// collider's notices go to every listener on its node.
class Contact2DListener {
 public:
  virtual ~Contact2DListener() = default;
  virtual void OnCollisionEnter2D(const Collision2D&) {}
  virtual void OnCollisionStay2D(const Collision2D&) {}
  virtual void OnCollisionExit2D(const Collision2D&) {}
  virtual void OnTriggerEnter2D(Collider2D* other) {}
  virtual void OnTriggerStay2D(Collider2D* other) {}
  virtual void OnTriggerExit2D(Collider2D* other) {}
};

// The notices of a node's 2D colliders as callbacks, for scripts.
class Physics2DEvents final : public Behaviour, public Contact2DListener {
 public:
  const char* TypeName() const override { return "Physics2DEvents"; }
  Delegate<void(const Collision2D&)> onCollisionEnter2D, onCollisionStay2D, onCollisionExit2D;
  Delegate<void(Collider2D*)> onTriggerEnter2D, onTriggerStay2D, onTriggerExit2D;
  void OnCollisionEnter2D(const Collision2D& c) override;
  void OnCollisionStay2D(const Collision2D& c) override;
  void OnCollisionExit2D(const Collision2D& c) override;
  void OnTriggerEnter2D(Collider2D* other) override;
  void OnTriggerStay2D(Collider2D* other) override;
  void OnTriggerExit2D(Collider2D* other) override;
  void OnDestroy() override;
};

// A shape attached to the Rigidbody2D on its node or above it, or, without
// one, to a static body of its own. Shape values take effect when set.
class Collider2D : public Behaviour {
 public:
  ~Collider2D() override;
  bool isTrigger() const { return isTrigger_; }
  void SetTrigger(bool trigger);
  Vec2 offset() const { return offset_; }
  void SetOffset(Vec2 o);
  float density() const { return density_; }
  void SetDensity(float d);
  float friction = 0.4f;
  float bounciness = 0;
  Rigidbody2D* attachedRigidbody() const;
  bool OverlapPoint(Vec2 point) const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Drops the shapes and makes them again on the body it belongs to now.
  // Without `mayCreateWorld` a missing 2D world is not made (teardown).
  void Rebuild(bool mayCreateWorld = true);

 protected:
  // Adds this collider's shapes to `body`, relative to the body's node.
  virtual void AddShapes(b2Body* body, Vec2 offset, Vec2 scale) = 0;
  void AddFixture(b2Body* body, const void* shape);
  bool built() const { return !fixtures_.empty() || ownBody_; }

 private:
  friend class Physics2DWorld;
  friend class Rigidbody2D;
  void Detach();
  std::vector<b2Fixture*> fixtures_;
  b2Body* ownBody_ = nullptr;  // static body when no Rigidbody2D is attached
  bool isTrigger_ = false;
  Vec2 offset_{};
  float density_ = 1;
};

class BoxCollider2D final : public Collider2D {
 public:
  const char* TypeName() const override { return "BoxCollider2D"; }
  Vec2 size() const { return size_; }
  void SetSize(Vec2 s);

 protected:
  void AddShapes(b2Body* body, Vec2 offset, Vec2 scale) override;

 private:
  Vec2 size_{1, 1};
};

class CircleCollider2D final : public Collider2D {
 public:
  const char* TypeName() const override { return "CircleCollider2D"; }
  float radius() const { return radius_; }
  void SetRadius(float r);

 protected:
  void AddShapes(b2Body* body, Vec2 offset, Vec2 scale) override;

 private:
  float radius_ = 0.5f;
};

class PolygonCollider2D final : public Collider2D {
 public:
  const char* TypeName() const override { return "PolygonCollider2D"; }
  // A convex outline of 3 to 8 points; other outlines are refused (false, log line).
  bool SetPoints(std::vector<Vec2> points);
  const std::vector<Vec2>& points() const { return points_; }

 protected:
  void AddShapes(b2Body* body, Vec2 offset, Vec2 scale) override;

 private:
  std::vector<Vec2> points_{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0, 0.5f}};
};

}  // namespace engine
