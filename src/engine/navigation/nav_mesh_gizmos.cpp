/*
 * Turns the active surface's triangles and the paths into two coloured meshes. Awake creates the
 * meshes and their renderers once; LateUpdate empties and refills them, with AddLine appending one
 * flat quad for each path segment. Points are gathered in world space and shifted by the node's
 * position at the end.
 */
#include "engine/navigation/nav_mesh_gizmos.h"

#include <cmath>

#include "engine/navigation/nav_mesh_data.h"
#include "engine/node.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"

namespace engine {
namespace {
constexpr float kLift = 0.03f;  // above the ground it was baked from, so it shows
}

void NavMeshGizmos::Awake() {
  mesh_ = std::make_shared<Mesh>();
  mesh_->name = "NavMeshGizmos";
  mesh_->MarkDynamic();
  lines_ = std::make_shared<Mesh>();
  lines_->name = "NavMeshGizmos paths";
  lines_->MarkDynamic();
  auto material = std::make_shared<Material>("Unlit/Color");
  material->renderQueue = 3000;  // over the opaque scene
  // A renderer already on the node is taken over: its mesh and material are replaced.
  auto* r = node()->GetComponent<MeshRenderer>();
  if (!r) r = node()->AddComponent<MeshRenderer>();
  r->mesh = mesh_;
  r->material = material;
  auto* lines = Node::Create("NavMeshGizmos paths", node())->AddComponent<MeshRenderer>();
  lines->mesh = lines_;
  lines->material = material;
  lines->sortingOrder = 1;  // over the mesh
}

void NavMeshGizmos::AddLine(Vec3 a, Vec3 b) {
  Vec3 d = b - a;
  d.y = 0;
  const float len = d.Length();
  // A segment that runs straight up has no length on the ground; leaving here also avoids dividing
  // by zero below.
  if (len <= 0) return;
  // At right angles to the line and half its width long: for d = (2, 0, 0) and a width of 0.15 it
  // is (0, 0, 0.075).
  const Vec3 side = Vec3{-d.z, 0, d.x} * (lineWidth * 0.5f / len);
  const int32_t base = static_cast<int32_t>(lines_->vertices.size());
  for (const Vec3& v : {a - side, a + side, b + side, b - side}) {
    lines_->vertices.push_back(v + Vec3{0, 2 * kLift, 0});
    lines_->colors.push_back(pathColor);
  }
  // Both windings: seen from above whichever way the line runs.
  for (int32_t i : {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2}) lines_->triangles.push_back(base + i);
}

void NavMeshGizmos::LateUpdate() {
  // Emptied before the surface is looked up, so nothing stale stays drawn once there is none.
  mesh_->Clear();
  lines_->Clear();
  NavMeshSurface* surface = NavMeshSurface::Active();
  if (!surface) return;
  // Drawn in world space: the node's own placement is undone.
  const Vec3 origin = node()->position();
  surface->Triangles(triangles_);
  for (size_t t = 0; t + 2 < triangles_.size(); t += 3) {
    const int32_t base = static_cast<int32_t>(mesh_->vertices.size());
    for (size_t k = 0; k < 3; ++k) {
      mesh_->vertices.push_back(triangles_[t + k] + Vec3{0, kLift, 0});
      mesh_->colors.push_back(meshColor);
    }
    for (int32_t i : {0, 1, 2, 0, 2, 1}) mesh_->triangles.push_back(base + i);
  }
  auto drawPath = [this](const NavMeshPath& p) {
    for (size_t i = 1; i < p.corners.size(); ++i) AddLine(p.corners[i - 1], p.corners[i]);
  };
  for (const NavMeshPath& p : paths) drawPath(p);
  if (drawAgentPaths && surface->data())
    for (const NavMeshAgent* a : surface->data()->agents)
      if (a && a->hasPath()) drawPath(a->path());
  // Must come after all the points are in, since AddLine works in world space too.
  for (Vec3& v : mesh_->vertices) v = v - origin;
  for (Vec3& v : lines_->vertices) v = v - origin;
}

}  // namespace engine
