#pragma once
// RectF and Box3, the two shared value types that src/engine/math.h does not
// have. They live in namespace engine beside Vec3 so that every shared value
// type is spelled the same way. Both keep their primary fields (x, y, width,
// height; centre, extents) and derive the corners, as stored data expects:
// setting one edge keeps the opposite edge where it was.
#include "engine/math.h"

namespace engine {

struct RectF {
  float x = 0, y = 0, width = 0, height = 0;

  static RectF MinMaxRect(float xMin, float yMin, float xMax, float yMax) {
    return {xMin, yMin, xMax - xMin, yMax - yMin};
  }

  float xMin() const { return x; }
  float yMin() const { return y; }
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }

  void SetXMin(float v) {
    float keep = xMax();
    x = v;
    width = keep - x;
  }
  void SetYMin(float v) {
    float keep = yMax();
    y = v;
    height = keep - y;
  }
  void SetXMax(float v) { width = v - x; }
  void SetYMax(float v) { height = v - y; }

  bool operator==(const RectF&) const = default;
};

struct Box3 {
  Vec3 center, extents;

  Vec3 min() const { return center - extents; }
  Vec3 max() const { return center + extents; }

  void SetMinMax(Vec3 lo, Vec3 hi) {
    extents = (hi - lo) * 0.5f;
    center = lo + extents;
  }
  void SetMin(Vec3 v) { SetMinMax(v, max()); }
  void SetMax(Vec3 v) { SetMinMax(min(), v); }

  bool operator==(const Box3&) const = default;
};

}  // namespace engine
