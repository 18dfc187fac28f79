/*
 * Inverts an affine transform through the cofactors and determinant of its 3x3 part, then works
 * out the translation that goes with it.
 */
#include "engine/ui/ui_geometry.h"

#include <cmath>

namespace engine::ui {

Matrix4x4 AffineInverse(const Matrix4x4& m) {
  const float a = m.m[0][0], b = m.m[0][1], c = m.m[0][2];
  const float d = m.m[1][0], e = m.m[1][1], f = m.m[1][2];
  const float g = m.m[2][0], h = m.m[2][1], i = m.m[2][2];
  const float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
  const float det = a * A + b * B + c * C;
  if (std::fabs(det) < 1e-20f) return Matrix4x4::Identity();
  const float inv = 1.0f / det;
  Matrix4x4 r;
  r.m[0][0] = A * inv;
  r.m[0][1] = -(b * i - c * h) * inv;
  r.m[0][2] = (b * f - c * e) * inv;
  r.m[1][0] = B * inv;
  r.m[1][1] = (a * i - c * g) * inv;
  r.m[1][2] = -(a * f - c * d) * inv;
  r.m[2][0] = C * inv;
  r.m[2][1] = -(a * h - b * g) * inv;
  r.m[2][2] = (a * e - b * d) * inv;
  // Needs the 3x3 part of r filled in first: a scale of 2 with translation 6 inverts to 0.5 and
  // -(0.5 * 6) = -3.
  for (int row = 0; row < 3; ++row)
    r.m[row][3] = -(r.m[row][0] * m.m[0][3] + r.m[row][1] * m.m[1][3] + r.m[row][2] * m.m[2][3]);
  return r;
}

}  // namespace engine::ui
