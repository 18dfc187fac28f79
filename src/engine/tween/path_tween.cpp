/*
 * Moves a node along straight lines or a curve by distance travelled. Begin builds the path from
 * where the node stands and measures it into two parallel tables, one of distances and one of
 * places on the path. Each Apply looks up the wanted distance there and writes the point it finds.
 */
#include "engine/tween/path_tween.h"

#include <algorithm>

#include "engine/node.h"

namespace engine::tween {
namespace {

// Steps per segment when measuring a curve; straight segments need one.
constexpr int kCurveSteps = 16;

}  // namespace

PathTween::PathTween(Node* node, std::vector<Vec3> waypoints, float duration, PathType type, bool local)
    : Tween(duration), node_(node), waypoints_(std::move(waypoints)), type_(type), local_(local) {}

// A node that is gone reads as the origin.
Vec3 PathTween::Read() const {
  Node* n = node_.Get();
  return !n ? Vec3{} : local_ ? n->localPosition() : n->position();
}

void PathTween::Write(Vec3 p) const {
  if (Node* n = node_.Get()) local_ ? n->SetLocalPosition(p) : n->SetPosition(p);
}

// Needs i + 1 to be a valid index into points_.
Vec3 PathTween::OnSegment(size_t i, float t) const {
  const Vec3 p1 = points_[i], p2 = points_[i + 1];
  if (type_ == PathType::Linear) return p1 + (p2 - p1) * t;
  // Catmull-Rom through p1 and p2, the ends repeated as their own neighbours.
  const Vec3 p0 = i > 0 ? points_[i - 1] : p1;
  const Vec3 p3 = i + 2 < points_.size() ? points_[i + 2] : p2;
  const float t2 = t * t, t3 = t2 * t;
  return (p1 * 2 + (p2 - p0) * t + (p0 * 2 - p1 * 5 + p2 * 4 - p3) * t2 + (p1 * 3 - p0 - p2 * 3 + p3) * t3) * 0.5f;
}

// Rebuilds everything from the node's present position, so a second call leaves no old samples
// behind.
void PathTween::Begin() {
  points_.assign(1, Read());
  points_.insert(points_.end(), waypoints_.begin(), waypoints_.end());
  lengths_.clear();
  samples_.clear();
  const int steps = type_ == PathType::Linear ? 1 : kCurveSteps;
  float covered = 0;
  for (size_t i = 0; i + 1 < points_.size(); ++i) {
    Vec3 last = points_[i];
    for (int s = 1; s <= steps; ++s) {
      const float t = static_cast<float>(s) / static_cast<float>(steps);
      const Vec3 p = OnSegment(i, t);
      covered += (p - last).Length();
      last = p;
      // lengths_ and samples_ grow together: PositionAt uses an index found in one to read the
      // other.
      lengths_.push_back(covered);
      samples_.emplace_back(i, t);
    }
  }
}

Vec3 PathTween::PositionAt(float fraction) const {
  if (points_.empty()) return Read();
  // With all points in one place there is no way to divide, so the last point is the answer.
  if (samples_.empty() || !(pathLength() > 0)) return points_.back();
  const float wanted = std::clamp(fraction, 0.0f, 1.0f) * pathLength();
  // Straight points at x = 0, 10 and 40 give lengths 10 and 40. Fraction 0.5 wants 20, so k is 1,
  // share is (20 - 10) / 30, and a third of segment 1 lands on x = 20.
  const size_t k = static_cast<size_t>(std::lower_bound(lengths_.begin(), lengths_.end(), wanted) - lengths_.begin());
  if (k >= samples_.size()) return points_.back();
  // Between the sample before and this one, in proportion to the way.
  const float from = k > 0 ? lengths_[k - 1] : 0, to = lengths_[k];
  const auto [segment, tEnd] = samples_[k];
  // The first step of a segment has no earlier sample in it, so its t starts from 0.
  const float tStart = k > 0 && samples_[k - 1].first == segment ? samples_[k - 1].second : 0;
  const float share = to > from ? (wanted - from) / (to - from) : 1;
  return OnSegment(segment, tStart + (tEnd - tStart) * share);
}

void PathTween::Apply(float eased) { Write(PositionAt(eased)); }

std::shared_ptr<Tween> Path(Node* node, std::vector<Vec3> waypoints, float duration, PathType type) {
  if (!node || waypoints.empty()) return nullptr;
  auto t = std::make_shared<PathTween>(node, std::move(waypoints), duration, type, false);
  // The link lets the tween die with its node.
  t->SetLink(node);
  return Play(t);
}

std::shared_ptr<Tween> LocalPath(Node* node, std::vector<Vec3> waypoints, float duration, PathType type) {
  if (!node || waypoints.empty()) return nullptr;
  auto t = std::make_shared<PathTween>(node, std::move(waypoints), duration, type, true);
  t->SetLink(node);
  return Play(t);
}

}  // namespace engine::tween
