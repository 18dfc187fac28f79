#pragma once
// Tweens along points: a node travels from where it stands when the tween
// begins through each waypoint in turn, at an even speed over the whole way.
#include <memory>
#include <vector>

#include "engine/math.h"
#include "engine/tween/tween.h"

namespace engine {
class Node;
}

namespace engine::tween {

// Straight lines between the points, or a smooth curve through them.
enum class PathType { Linear = 0, CatmullRom = 1 };

class PathTween final : public Tween {
 public:
  PathTween(Node* node, std::vector<Vec3> waypoints, float duration, PathType type, bool local);

  // The position at `fraction` (0..1) of the way, once the tween has begun.
  Vec3 PositionAt(float fraction) const;
  // How far it is along the whole way (world or local units).
  float pathLength() const { return lengths_.empty() ? 0 : lengths_.back(); }

 protected:
  void Begin() override;
  void Apply(float eased) override;

 private:
  Vec3 Read() const;
  void Write(Vec3 p) const;
  // The point of segment i (from points_[i] to points_[i + 1]) at t in 0..1.
  Vec3 OnSegment(size_t i, float t) const;

  Handle<Node> node_;
  std::vector<Vec3> waypoints_;
  PathType type_;
  bool local_;
  std::vector<Vec3> points_;   // the start, then the waypoints
  std::vector<float> lengths_;  // way covered at the end of each sampled step
  std::vector<std::pair<size_t, float>> samples_;  // (segment, t) of each step end
};

// Starts a path tween of the node's position (or local position).
std::shared_ptr<Tween> Path(Node* node, std::vector<Vec3> waypoints, float duration,
                            PathType type = PathType::Linear);
std::shared_ptr<Tween> LocalPath(Node* node, std::vector<Vec3> waypoints, float duration,
                                 PathType type = PathType::Linear);

}  // namespace engine::tween
