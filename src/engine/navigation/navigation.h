#pragma once
// Navigation over Recast and Detour. A NavMeshSurface bakes a navigation mesh
// from the static geometry below its node (the meshes its MeshRenderers
// draw) when it starts, or when asked; agents walk it through Detour's
// crowd, which steers them around each other. Queries (paths, the nearest
// point on the mesh, ray casts along it) go to the surface that baked last.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"

namespace engine {

class Mesh;
class NavMeshAgent;
struct NavMeshSurfaceData;

enum class NavMeshPathStatus { PathComplete = 0, PathPartial = 1, PathInvalid = 2 };

struct NavMeshPath {
  std::vector<Vec3> corners;
  NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;
  void ClearCorners() {
    corners.clear();
    status = NavMeshPathStatus::PathInvalid;
  }
  float Length() const;
};

struct NavMeshHit {
  Vec3 position;
  float distance = 0;
  bool hit = false;
};

// What the bake makes walkable, in world units and degrees.
struct NavMeshBuildSettings {
  float agentRadius = 0.5f;
  float agentHeight = 2.0f;
  float agentSlope = 45;
  float agentClimb = 0.4f;
  float cellSize = 0.1f;
  float cellHeight = 0.1f;
  int maxAgents = 256;           // agents walking the surface at once
  int maxGridCells = 4096;       // the bake refuses a grid wider or deeper than this many cells
  int maxTriangles = 1 << 20;    // and more source triangles than this
};

class NavMeshSurface final : public Behaviour {
 public:
  const char* TypeName() const override { return "NavMeshSurface"; }
  NavMeshSurface();
  ~NavMeshSurface() override;

  NavMeshBuildSettings settings;
  bool buildOnStart = true;
  int layerMask = -1;  // layers of the geometry that is baked

  // Bakes from the MeshRenderers below this node. False, with `error` and a
  // log line naming the surface, when nothing walkable comes out.
  bool BuildNavMesh(std::string* error = nullptr);
  // Bakes from triangles in world space (what BuildNavMesh gathers).
  bool BuildFrom(const std::vector<Vec3>& vertices, const std::vector<int32_t>& triangles, std::string* error = nullptr);
  bool built() const;
  void RemoveData();

  // The surface queries go to, or null.
  static NavMeshSurface* Active();

  // The queries take an area mask: bit i stands for area i. Baked meshes are
  // all area 0 ("Walkable"), so a mask without bit 0 finds nothing.
  bool CalculatePath(Vec3 from, Vec3 to, NavMeshPath& path, int areaMask = -1) const;
  // The nearest point on the mesh within maxDistance of `near`.
  std::optional<Vec3> SamplePosition(Vec3 near, float maxDistance, int areaMask = -1) const;
  // Walks the mesh from `from` towards `to`; `hit` when an edge stops it first.
  NavMeshHit Raycast(Vec3 from, Vec3 to, int areaMask = -1) const;
  // The mesh's triangles in world space (for drawing it).
  void Triangles(std::vector<Vec3>& out) const;

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  NavMeshSurfaceData* data() const { return data_.get(); }

 private:
  friend class NavMeshAgent;
  std::unique_ptr<NavMeshSurfaceData> data_;
  long long builtSerial_ = 0;
};

enum class ObstacleAvoidanceType { NoObstacleAvoidance = 0, LowQualityObstacleAvoidance = 1,
                                   MedQualityObstacleAvoidance = 2, GoodQualityObstacleAvoidance = 3,
                                   HighQualityObstacleAvoidance = 4 };

class NavMeshAgent final : public Behaviour {
 public:
  const char* TypeName() const override { return "NavMeshAgent"; }
  ~NavMeshAgent() override;

  float speed = 3.5f;
  float acceleration = 8;
  float angularSpeed = 120;  // degrees per second the node turns towards where it walks
  float stoppingDistance = 0;
  float radius = 0.5f;
  float height = 2;
  bool updatePosition = true;
  bool updateRotation = true;
  ObstacleAvoidanceType obstacleAvoidanceType = ObstacleAvoidanceType::HighQualityObstacleAvoidance;
  bool isStopped = false;

  // False (with a log line) when the agent is not on a mesh or the target
  // has no point of the mesh nearby; the agent then stays where it is.
  bool SetDestination(Vec3 target);
  Vec3 destination() const { return destination_; }
  void ResetPath();
  // Moves the agent at once (to the nearest point of the mesh).
  bool Warp(Vec3 position);

  bool isOnNavMesh() const { return slot_ >= 0; }
  bool hasPath() const { return hasTarget_; }
  bool pathPending() const { return false; }  // paths are planned when asked
  NavMeshPathStatus pathStatus() const { return status_; }
  float remainingDistance() const;
  Vec3 velocity() const;
  Vec3 nextPosition() const;
  const NavMeshPath& path() const { return path_; }

  void OnEnable() override;
  void OnDisable() override;

  // Called by the surface after each crowd step.
  void AfterCrowdStep(float dt);

 private:
  friend class NavMeshSurface;
  bool Join();
  void Leave();
  void PushParameters();
  NavMeshSurface* surface_ = nullptr;
  long long joinedSerial_ = 0;
  int slot_ = -1;
  bool hasTarget_ = false;
  Vec3 destination_{};
  NavMeshPathStatus status_ = NavMeshPathStatus::PathInvalid;
  NavMeshPath path_;
  float sentSpeed_ = -1, sentAccel_ = -1, sentRadius_ = -1, sentHeight_ = -1;
  int sentAvoidance_ = -1;
  bool sentStopped_ = false;
};

}  // namespace engine
