#pragma once
// Curves of keys (time, value, tangents) evaluated piecewise as cubic
// Hermite splines; before the first key and after the last the curve holds
// the end value. An infinite tangent makes the segment a step.
#include <cstddef>
#include <vector>

namespace engine {

struct Keyframe {
  float time = 0, value = 0, inTangent = 0, outTangent = 0;
  bool operator==(const Keyframe&) const = default;
};

class AnimationCurve {
 public:
  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<Keyframe> keys);
  static AnimationCurve Linear(float t0, float v0, float t1, float v1);
  static AnimationCurve Constant(float t0, float t1, float value);

  // Adds a key in time order; returns its index.
  int AddKey(Keyframe key);
  const std::vector<Keyframe>& keys() const { return keys_; }
  size_t length() const { return keys_.size(); }
  // 0 for a curve without keys.
  float Evaluate(float time) const;
  bool operator==(const AnimationCurve&) const = default;

 private:
  std::vector<Keyframe> keys_;  // ascending time
};

}  // namespace engine
