/*
 * Measures the straight-line distance between two nodes and turns one node about the vertical axis
 * towards a point.
 */
#include "scene/vector_utils.h"

#include <cmath>

#include "engine/node.h"

double VectorUtils::TransDistance(const engine::Node& a, const engine::Node& b) {
  engine::Vec3 d = a.position() - b.position();
  return std::sqrt(static_cast<double>(d.x) * d.x + static_cast<double>(d.y) * d.y + static_cast<double>(d.z) * d.z);
}

void VectorUtils::LookAtNoZ(engine::Node& from, const engine::Vec3& look) {
  engine::Vec3 p = from.position();
  float dx = look.x - p.x, dz = look.z - p.z;
  if (dx == 0 && dz == 0) return;  // already there: no direction to face
  constexpr float kDegrees = 57.29577951308232f;
  // With x as atan2's first argument, yaw 0 faces +z; dx = 1, dz = 0 gives 90.
  from.SetRotation(engine::Quat::Euler(0, std::atan2(dx, dz) * kDegrees, 0));
}
