#pragma once
// Transform helpers for scripts.
namespace engine {
class Node;
struct Vec3;
}

class VectorUtils {
 public:
  // The distance between the two transforms' world positions.
  static double TransDistance(const engine::Node& a, const engine::Node& b);
  // Turns `from` about the vertical axis only, to face (look.x, from.y, look.z).
  static void LookAtNoZ(engine::Node& from, const engine::Vec3& look);
};
