/*
 * Builds and samples keyframe curves; the constructor and AddKey keep keys in ascending time,
 * which the binary searches rely on.
 */
#include "engine/templates/animation_curve.h"

#include <algorithm>
#include <cmath>

namespace engine {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
  std::stable_sort(keys_.begin(), keys_.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  // From (0, 10) to (2, 20) the slope is 5; equal times give 0 instead of dividing by zero.
  float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0;
  return AnimationCurve({{t0, v0, 0, slope}, {t1, v1, slope, 0}});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float value) {
  return AnimationCurve({{t0, value, 0, 0}, {t1, value, 0, 0}});
}

int AnimationCurve::AddKey(Keyframe key) {
  // A key lands after existing ones of equal time.
  auto it = std::upper_bound(keys_.begin(), keys_.end(), key.time,
                             [](float t, const Keyframe& k) { return t < k.time; });
  auto placed = keys_.insert(it, key);  // may reallocate: take begin() afterwards
  return static_cast<int>(placed - keys_.begin());
}

float AnimationCurve::Evaluate(float time) const {
  if (keys_.empty()) return 0;
  // NaN must stop here: it compares false with every key, so the search below would return end().
  if (time <= keys_.front().time || std::isnan(time)) return keys_.front().value;
  if (time >= keys_.back().time) return keys_.back().value;
  // Time now lies strictly between the end keys, so both neighbours exist.
  auto next = std::upper_bound(keys_.begin(), keys_.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
  const Keyframe& a = *(next - 1);
  const Keyframe& b = *next;
  const float dt = b.time - a.time;
  if (dt <= 0) return b.value;
  if (std::isinf(a.outTangent) || std::isinf(b.inTangent)) return a.value;
  const float s = (time - a.time) / dt, s2 = s * s, s3 = s2 * s;
  const float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
  // Tangents are per unit of time, so dt rescales them to s.
  return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

}  // namespace engine
