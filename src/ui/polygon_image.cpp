/*
 * Draws a polygon as a fan of triangles around the rectangle's centre, one per weight, and
 * hit-tests pointers against the same fan. Triangles computes the corners from the current weights
 * and rectangle on each call, so the mesh and the hit area follow the same geometry. Changing the
 * texture or the weights through the setters marks the graphic dirty.
 */
#include "ui/polygon_image.h"

#include <charconv>
#include <cmath>
#include <numbers>

#include "engine/render/rect.h"
#include "engine/ui/rect_transform.h"

using engine::Vec2;
using engine::Vec3;

std::shared_ptr<engine::Texture2D> PolygonImage::mainTexture() const { return m_Texture; }

void PolygonImage::SetTexture(std::shared_ptr<engine::Texture2D> t) {
  if (t == m_Texture) return;
  m_Texture = std::move(t);
  SetAllDirty();
}

void PolygonImage::SetEdgeWeights(const std::vector<std::string>& texts) {
  auto& w = edgeWeights.m_Weights;
  // Surplus texts are ignored, and weights without a text keep their value.
  for (size_t i = 0; i < w.size() && i < texts.size(); ++i) {
    const std::string& t = texts[i];
    float value = 0;
    auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), value);
    // The whole text must be consumed: "0.5" is accepted, while "0.5x" stops early and leaves the
    // weight alone.
    if (error == std::errc() && end == t.data() + t.size()) w[i] = value;
  }
  SetVerticesDirty();
}

// Spoke 0 points along +y and the others follow at equal angles: with 4 weights they lie at 90,
// 180, 270 and 360 degrees. In a 200 by 100 rectangle the radius is 50, so a weight of 0.5 gives a
// spoke of length 25. Fewer than three weights give an empty list.
std::vector<Vec2> PolygonImage::Triangles(const engine::Rect& r) const {
  const auto& w = edgeWeights.m_Weights;
  const size_t n = w.size();
  std::vector<Vec2> corners;
  if (n <= 2) return corners;
  const float step = 360.0f / static_cast<float>(n);
  const float radius = std::min(r.width, r.height) / 2;
  const Vec2 centre{r.x + r.width / 2, r.y + r.height / 2};
  auto at = [&](size_t spoke) {
    const float a = (static_cast<float>(spoke) * step + 90) * std::numbers::pi_v<float> / 180;
    const float d = radius * w[spoke];
    return centre + Vec2{d * std::cos(a), d * std::sin(a)};
  };
  for (size_t i = 0; i < n; ++i) {
    // The last spoke pairs with spoke 0, which closes the polygon.
    const size_t j = i + 1 == n ? 0 : i + 1;
    corners.insert(corners.end(), {centre, at(j), at(i)});
  }
  return corners;
}

void PolygonImage::OnPopulateMesh(engine::ui::VertexHelper& vh) {
  // Two weights or fewer span no area, so the base class builds its mesh instead.
  if (edgeWeights.EdgeCount() <= 2) return Graphic::OnPopulateMesh(vh);
  vh.Clear();
  const engine::Rgba32 c = ToColor32(color);
  const std::vector<Vec2> corners = Triangles(rectTransform()->rect());
  static constexpr Vec2 kUv[3] = {{0, 0}, {0, 1}, {1, 0}};
  // Triangles share no vertices, since the texture coordinates depend on the corner's place in its
  // triangle. Five spokes give 15 vertices and 5 triangles.
  for (size_t k = 0; k < corners.size(); ++k) vh.AddVert(Vec3{corners[k].x, corners[k].y, 0}, c, kUv[k % 3]);
  for (int t = 0; t < static_cast<int>(corners.size() / 3); ++t) vh.AddTriangle(3 * t, 3 * t + 1, 3 * t + 2);
}

bool PolygonImage::IsRaycastLocationValid(Vec2 local) const {
  if (!raycastTarget) return false;
  const std::vector<Vec2> corners = Triangles(rectTransform()->rect());
  for (size_t k = 0; k + 2 < corners.size(); k += 3)
    if (PointInTriangle(corners[k], corners[k + 1], corners[k + 2], local)) return true;
  return false;
}

// Solves p = a + u(c - a) + v(b - a) and accepts u and v of at least 0 with a sum of at most 1.
// For a (0,0), b (0,4), c (4,0), the point (1,1) gives u = v = 0.25 and is inside; (3,3) gives
// 0.75 each, sum 1.5, and is outside.
bool PointInTriangle(Vec2 a, Vec2 b, Vec2 c, Vec2 p) {
  const Vec2 s = c - a, t = b - a, w = p - a;
  auto dot = [](Vec2 x, Vec2 y) { return x.x * y.x + x.y * y.y; };
  const float ss = dot(s, s), st = dot(s, t), sw = dot(s, w), tt = dot(t, t), tw = dot(t, w);
  const float det = ss * tt - st * st;
  if (det == 0) return false;  // a degenerate spoke (zero weight) covers nothing
  const float k = 1 / det;
  const float u = (tt * sw - st * tw) * k;
  if (u < 0 || u > 1) return false;
  const float v = (ss * tw - st * sw) * k;
  if (v < 0 || v > 1) return false;
  return u + v <= 1;
}
