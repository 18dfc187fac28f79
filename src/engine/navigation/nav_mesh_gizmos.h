#pragma once
// Draws the active navigation mesh and the agents' paths over the scene, for
// looking at what was baked and where agents are going. The mesh draws
// through a MeshRenderer on the node (added when missing), the paths through
// one on a child ordered above it; both are rebuilt each frame into the same
// storage, in world space (leave the node unrotated and unscaled).
#include <memory>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/navigation/navigation.h"

namespace engine {

class Mesh;

class NavMeshGizmos final : public Behaviour {
 public:
  const char* TypeName() const override { return "NavMeshGizmos"; }
  Rgba32 meshColor{70, 190, 255, 90};
  Rgba32 pathColor{255, 160, 40, 255};
  float lineWidth = 0.15f;
  bool drawAgentPaths = true;
  // Extra paths drawn next frame and after (scripts' NavMesh.CalculatePath results).
  std::vector<NavMeshPath> paths;

  void Awake() override;
  void LateUpdate() override;

 private:
  void AddLine(Vec3 a, Vec3 b);
  std::shared_ptr<Mesh> mesh_, lines_;
  std::vector<Vec3> triangles_;
};

}  // namespace engine
