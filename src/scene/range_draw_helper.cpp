/*
 * Builds flat shapes from point lists and puts them on a node as a mesh. Each Draw method gets its
 * points from the matching Points method and hands them to CreateMesh, which fans out triangles
 * from the first point. The points must therefore run in order round a shape that is wholly
 * visible from that first point. The node t supplies only directions; the position comes in
 * separately.
 */
#include "scene/range_draw_helper.h"

#include <memory>

#include "engine/node.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"

namespace {

constexpr int kRimSteps = 100;
// What a new range shows as: a translucent orange over the ground.
constexpr engine::ColorF kRangeFill{1.0f, 0.55f, 0.1f, 0.45f};

// t's forward turned about the vertical axis; positive turns towards right.
engine::Vec3 Turned(const engine::Node& t, float degrees) {
  return engine::Quat::Euler(0, degrees, 0).Rotate(t.forward());
}

}  // namespace

std::vector<engine::Vec3> RangeDrawHelper::SectorPoints(const engine::Node& t, engine::Vec3 centre, float angle,
                                                        float radius) {
  std::vector<engine::Vec3> points{centre};
  // Both ends are included: with an angle of 90, i = 0 gives -45 degrees, i = 50 gives 0 and i =
  // 100 gives 45.
  for (int i = 0; i <= kRimSteps; ++i)
    points.push_back(centre + Turned(t, -angle / 2 + angle * static_cast<float>(i) / kRimSteps) * radius);
  return points;
}

std::vector<engine::Vec3> RangeDrawHelper::CirclePoints(const engine::Node& t, engine::Vec3 centre, float radius) {
  std::vector<engine::Vec3> points;
  // 3.6 degrees times 100 steps makes the full 360, so a different kRimSteps needs a different
  // step angle here.
  for (int i = 0; i <= kRimSteps; ++i) points.push_back(centre + Turned(t, 3.6f * static_cast<float>(i)) * radius);
  return points;
}

std::vector<engine::Vec3> RangeDrawHelper::RectanglePoints(const engine::Node& t, engine::Vec3 bottomMiddle,
                                                           float length, float width) {
  const engine::Vec3 side = t.right() * (width / 2), ahead = t.forward() * length;
  // Near left, far left, far right, near right: the fan's triangles 0-1-2 and 0-2-3 then cover the
  // rectangle.
  return {bottomMiddle - side, bottomMiddle - side + ahead, bottomMiddle + side + ahead, bottomMiddle + side};
}

void RangeDrawHelper::DrawSectorSolid(const engine::Node& t, engine::Vec3 centre, float angle, float radius,
                                      engine::Node& object) {
  CreateMesh(SectorPoints(t, centre, angle, radius), object);
}

void RangeDrawHelper::DrawCircleSolid(const engine::Node& t, engine::Vec3 centre, float radius, engine::Node& object) {
  CreateMesh(CirclePoints(t, centre, radius), object);
}

void RangeDrawHelper::DrawRectangleSolid(const engine::Node& t, engine::Vec3 bottomMiddle, float length, float width,
                                         engine::Node& object) {
  CreateMesh(RectanglePoints(t, bottomMiddle, length, width), object);
}

engine::Node& RangeDrawHelper::CreateMesh(const std::vector<engine::Vec3>& points, engine::Node& object) {
  auto mesh = std::make_shared<engine::Mesh>();
  mesh->name = "RangeMesh";
  mesh->vertices = points;
  // Gives size - 2 triangles; adding 2 to j instead of subtracting it from the unsigned size
  // avoids a wrap for lists shorter than two.
  for (size_t j = 0; j + 2 < points.size(); ++j) {
    mesh->triangles.push_back(0);
    mesh->triangles.push_back(static_cast<int32_t>(j + 1));
    mesh->triangles.push_back(static_cast<int32_t>(j + 2));
  }
  auto* renderer = object.GetComponent<engine::MeshRenderer>();
  if (!renderer) renderer = object.AddComponent<engine::MeshRenderer>();
  // A material already on the renderer keeps its own colour.
  if (!renderer->material) {
    renderer->material = std::make_shared<engine::Material>("Unlit/FillSolid");
    renderer->material->SetColor(kRangeFill);
  }
  renderer->mesh = std::move(mesh);
  return object;
}
