/*
 * Builds, combines and applies transforms whose translation sits in the last column. A
 * default-constructed matrix is the identity, and TRS and isIdentity both rely on that. In a
 * product a * b, b acts on the point first.
 */
#pragma once
// 4x4 transform matrices (column vectors, m[row][col]) for placing meshes.
#include "engine/math.h"

namespace engine {

struct Matrix4x4 {
  float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  bool operator==(const Matrix4x4&) const = default;

  static Matrix4x4 Identity() { return {}; }
  // Translation, rotation and scale, applied scale first.
  static Matrix4x4 TRS(Vec3 t, Quat r, Vec3 s) {
    Matrix4x4 out;
    // Each column is where a scaled local axis lands after the rotation. Row 3 is left as the
    // identity has it.
    Vec3 cols[3] = {r.Rotate({s.x, 0, 0}), r.Rotate({0, s.y, 0}), r.Rotate({0, 0, s.z})};
    for (int c = 0; c < 3; ++c) {
      out.m[0][c] = cols[c].x;
      out.m[1][c] = cols[c].y;
      out.m[2][c] = cols[c].z;
    }
    out.m[0][3] = t.x;
    out.m[1][3] = t.y;
    out.m[2][3] = t.z;
    return out;
  }
  Matrix4x4 operator*(const Matrix4x4& o) const {
    Matrix4x4 out;
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c)
        out.m[r][c] = m[r][0] * o.m[0][c] + m[r][1] * o.m[1][c] + m[r][2] * o.m[2][c] + m[r][3] * o.m[3][c];
    return out;
  }
  // Affine point transform (the last row is taken as 0 0 0 1).
  Vec3 MultiplyPoint3x4(Vec3 p) const {
    // With scale 2, no rotation and t.x = 5, a point at x = 1 lands at 2 * 1 + 5 = 7.
    return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
            m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
            m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]};
  }
  // The comparison is exact, so a matrix that is off by rounding error does not count as identity.
  bool isIdentity() const {
    Matrix4x4 id;
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c)
        if (m[r][c] != id.m[r][c]) return false;
    return true;
  }
};

}  // namespace engine
