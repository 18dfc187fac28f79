#pragma once
// Small geometry helpers of the UI toolkit: the inverse of an affine
// transform and screen rectangles.
#include <algorithm>

#include "engine/math.h"
#include "engine/render/matrix.h"

namespace engine::ui {

// The inverse of an affine transform (last row 0 0 0 1). A singular matrix
// (a node scaled to zero) gives the identity, so points map somewhere sane.
Matrix4x4 AffineInverse(const Matrix4x4& m);

// Pixels from the bottom-left corner of the screen.
struct ScreenRect {
  float xMin = -1e9f, yMin = -1e9f, xMax = 1e9f, yMax = 1e9f;
  bool Contains(Vec2 p) const { return p.x >= xMin && p.x <= xMax && p.y >= yMin && p.y <= yMax; }
  bool Overlaps(const ScreenRect& o) const { return xMin < o.xMax && o.xMin < xMax && yMin < o.yMax && o.yMin < yMax; }
  ScreenRect Intersect(const ScreenRect& o) const {
    ScreenRect r{std::max(xMin, o.xMin), std::max(yMin, o.yMin), std::min(xMax, o.xMax), std::min(yMax, o.yMax)};
    if (r.xMax < r.xMin) r.xMax = r.xMin;
    if (r.yMax < r.yMin) r.yMax = r.yMin;
    return r;
  }
  bool unbounded() const { return xMin <= -1e9f && yMin <= -1e9f && xMax >= 1e9f && yMax >= 1e9f; }
  bool operator==(const ScreenRect&) const = default;
};

inline bool SameMatrix(const Matrix4x4& a, const Matrix4x4& b) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c)
      if (a.m[r][c] != b.m[r][c]) return false;
  return true;
}

}  // namespace engine::ui
