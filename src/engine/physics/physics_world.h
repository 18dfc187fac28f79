#pragma once
// The 3D physics of a player, over Bullet. Each fixed step the world reads
// the nodes of static and kinematic colliders (and of dynamic bodies a script
// moved), simulates one step, writes dynamic bodies back to their nodes and
// sends the contact and trigger notices of the step to both objects'
// PhysicsListener components: enter when a pair starts touching, stay for
// every later step it still touches, exit once when it stops or when one of
// the two leaves the world (disabled or destroyed: only the one left behind
// hears it).
//
// Contacts are reported when at least one side is a dynamic body, trigger
// overlaps when at least one side has a Rigidbody; two layers the matrix
// separates never meet, and casts skip layers outside their mask.
#include <cstdint>
#include <memory>
#include <optional>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/math.h"
#include "engine/physics/collision.h"
#include "engine/physics/layer_matrix.h"

namespace engine {

class Collider;
class Component;
class Node;
class Rigidbody;
struct PhysicsEntry;

enum class QueryTriggerInteraction { Ignore = 0, Collide = 1 };

class PhysicsWorld {
 public:
  PhysicsWorld();
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // The physics world of the running player, or null without one.
  static PhysicsWorld* Current();

  Vec3 gravity() const;
  void SetGravity(Vec3 g);

  // The layer matrix; a change applies to pairs from the next step on.
  void IgnoreLayerCollision(int a, int b, bool ignore = true);
  bool GetIgnoreLayerCollision(int a, int b) const { return !matrix_.Collides(a, b); }
  const LayerCollisionMatrix& layerMatrix() const { return matrix_; }

  // One fixed step: sync in, simulate, sync out, notices.
  void Step(float dt);

  // The nearest collider the ray meets within maxDistance.
  std::optional<RaycastHit> Raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask = kAllLayers,
                                    QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore) const;
  // Every collider the ray meets, nearest first.
  std::vector<RaycastHit> RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask = kAllLayers,
                                     QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore) const;
  // The first collider a sphere of `radius` swept along the ray touches.
  std::optional<RaycastHit> SphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                                       uint32_t layerMask = kAllLayers,
                                       QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore) const;
  // The first collider a capsule (the segment point1-point2 widened by
  // `radius`) swept along the ray touches; `ignore` is passed through (the
  // caster's own collider).
  std::optional<RaycastHit> CapsuleCast(Vec3 point1, Vec3 point2, float radius, Vec3 direction, float maxDistance,
                                        uint32_t layerMask = kAllLayers,
                                        QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore,
                                        const Collider* ignore = nullptr) const;
  // The colliders overlapping a sphere.
  std::vector<Collider*> OverlapSphere(Vec3 center, float radius, uint32_t layerMask = kAllLayers,
                                       QueryTriggerInteraction triggers = QueryTriggerInteraction::Collide) const;

  size_t colliderCount() const { return order_.size(); }
  // Pairs touching after the last step (contacts and trigger overlaps).
  size_t touchingPairCount() const { return pairs_.size(); }

  // Called by colliders and bodies.
  bool Add(Collider& collider);
  void Remove(Collider& collider);
  PhysicsEntry* EntryOf(const Collider& collider) const;

 private:
  struct Impl;
  struct Pair {
    PhysicsEntry* a;
    PhysicsEntry* b;
    bool trigger;
    const void* manifold;  // Bullet's contact manifold of the pair this step
  };
  using PairKey = std::pair<uint64_t, uint64_t>;  // entry ids, smaller first
  struct PairRecord {
    PairKey key;
    Pair pair;
    ObjectRef colliderA, colliderB;
  };
  struct Event {
    PairRecord rec;
    int phase;  // 0 enter, 1 stay, 2 exit
  };
  struct Departed {
    bool trigger;
    ObjectRef survivor;  // the collider left in the world
    ObjectRef gone;      // the collider that left
  };

  void SyncIn();
  void SyncOut();
  void CollectPairs();
  void Notify();
  void Deliver(const PairRecord& rec, int phase, bool selfIsA);
  void DeliverExit(Collider* self, Collider* other, bool trigger);
  void FillCollision(const PairRecord& rec, bool selfIsA);
  Collider* Live(ObjectRef collider, uint64_t id) const;
  void ListenersOf(PhysicsEntry& entry, Node& node);
  template <class F>
  void CallListeners(Node& node, const char* what, F&& call);

  std::unique_ptr<Impl> impl_;
  LayerCollisionMatrix matrix_;
  std::unordered_map<const Collider*, std::unique_ptr<PhysicsEntry>> entries_;
  std::vector<PhysicsEntry*> order_;  // registration order, for repeatable notices
  std::vector<PairRecord> pairs_;     // touching after the last step, by key
  std::vector<PairRecord> current_;   // scratch of the step under way
  std::vector<Event> events_;         // scratch
  std::vector<Departed> departed_;    // pairs ended by a collider leaving
  Collision scratch_;                 // reused record, so steady steps do not allocate
  // Scratch: the listeners of the node being told, with their listener side.
  std::vector<std::pair<Component*, PhysicsListener*>> listeners_;
  // Per component type: where its listener and behaviour sides are (kNot when
  // it has none), so that delivery needs no dynamic casts.
  struct TypeSides {
    const std::type_info* type;
    std::ptrdiff_t listener, behaviour;
  };
  std::vector<TypeSides> typeSides_;
  uint64_t removals_ = 0;        // colliders that left so far: while unchanged, pair entries are valid
  uint64_t notifyRemovals_ = 0;  // removals_ when this step's notices began
  uint64_t nextId_ = 1;
  bool matrixChanged_ = false;
};

}  // namespace engine
