#pragma once
// Flat filled shapes on the ground that show the reach of a skill or an
// area: each call builds a new mesh from the points it computes and puts it on
// the given object (in the object's own coordinates, points unchanged).
#include <vector>

#include "engine/math.h"

namespace engine {
class Node;
}

class RangeDrawHelper {
 public:
  // The centre and 101 rim points from -angle/2 to +angle/2 around t's forward.
  static void DrawSectorSolid(const engine::Node& t, engine::Vec3 centre, float angleDegrees, float radius,
                              engine::Node& object);
  // 101 rim points all the way round (the first and last coincide).
  static void DrawCircleSolid(const engine::Node& t, engine::Vec3 centre, float radius, engine::Node& object);
  // A rectangle `length` along t's forward and `width` across, from its bottom middle.
  static void DrawRectangleSolid(const engine::Node& t, engine::Vec3 bottomMiddle, float length, float width,
                                 engine::Node& object);
  // The points as a triangle fan from the first, on the object's mesh
  // renderer (added, with a translucent fill, when it has none).
  static engine::Node& CreateMesh(const std::vector<engine::Vec3>& points, engine::Node& object);

  // The points the shapes are built from.
  static std::vector<engine::Vec3> SectorPoints(const engine::Node& t, engine::Vec3 centre, float angleDegrees,
                                                float radius);
  static std::vector<engine::Vec3> CirclePoints(const engine::Node& t, engine::Vec3 centre, float radius);
  static std::vector<engine::Vec3> RectanglePoints(const engine::Node& t, engine::Vec3 bottomMiddle, float length,
                                                   float width);
};
