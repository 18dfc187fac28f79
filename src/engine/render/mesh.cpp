/*
 * Builds basic shapes, measures bounds and derives normals, all on the parallel vertex streams of
 * a mesh. The shape builders give vertices, uv, colors and normals equal lengths and leave uv2
 * empty. Their triangles wind clockwise seen from the front, the same order RecalculateNormals
 * needs for its normals to point outwards. Bounds are not cached: each call scans the vertices
 * again.
 */
#include "engine/render/mesh.h"

#include <algorithm>

namespace engine {

void Mesh::Clear() {
  vertices.clear();
  uv.clear();
  uv2.clear();
  colors.clear();
  normals.clear();
  triangles.clear();
}

Bounds Mesh::bounds() const {
  if (vertices.empty()) return {};
  Vec3 lo = vertices[0], hi = vertices[0];
  for (const Vec3& v : vertices) {
    lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
    hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
  }
  return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

std::shared_ptr<Mesh> Mesh::CreateCube(float size) {
  auto mesh = std::make_shared<Mesh>();
  mesh->name = "Cube";
  const float h = size * 0.5f;
  // Each face: its normal and two in-plane axes with a x b = -normal. In this
  // left-handed space the corners 0-1-2-3 then run counter-clockwise seen
  // from outside, so the triangles take them as 0-2-1, 0-3-2: clockwise,
  // the front side.
  struct Face { Vec3 n, a, b; };
  const Face faces[6] = {{{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
                         {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
                         {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}}};
  for (const Face& f : faces) {
    // Read before the face adds its vertices, so it offsets the face's indices: the second face
    // has base 4 and its first triangle is 4, 6, 5.
    const int32_t base = static_cast<int32_t>(mesh->vertices.size());
    const Vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (Vec2 c : corners) {
      // For the +x face at size 1, corner (-1, -1) gives ((1, 0, 0) - (0, 0, 1) - (0, 1, 0)) * 0.5
      // = (0.5, -0.5, -0.5).
      mesh->vertices.push_back((f.n + f.a * c.x + f.b * c.y) * h);
      mesh->uv.push_back({(c.x + 1) * 0.5f, (c.y + 1) * 0.5f});
      mesh->colors.push_back({255, 255, 255, 255});
      mesh->normals.push_back(f.n);
    }
    for (int32_t i : {0, 2, 1, 0, 3, 2}) mesh->triangles.push_back(base + i);
  }
  return mesh;
}

std::shared_ptr<Mesh> Mesh::CreateQuad(float width, float height) {
  auto mesh = std::make_shared<Mesh>();
  mesh->name = "Quad";
  const float w = width * 0.5f, hh = height * 0.5f;
  mesh->vertices = {{-w, -hh, 0}, {w, -hh, 0}, {w, hh, 0}, {-w, hh, 0}};
  mesh->uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  mesh->colors.assign(4, Rgba32{255, 255, 255, 255});
  mesh->normals.assign(4, Vec3{0, 0, -1});
  mesh->triangles = {0, 2, 1, 0, 3, 2};
  return mesh;
}

std::shared_ptr<Mesh> Mesh::CreatePlane(float width, float depth, int segments) {
  auto mesh = std::make_shared<Mesh>();
  mesh->name = "Plane";
  // At least one segment avoids a division by zero below, and the cap limits the grid to 257 * 257
  // = 66049 vertices.
  const int n = std::clamp(segments, 1, 256);
  for (int z = 0; z <= n; ++z)
    for (int x = 0; x <= n; ++x) {
      const float u = static_cast<float>(x) / static_cast<float>(n), v = static_cast<float>(z) / static_cast<float>(n);
      mesh->vertices.push_back({(u - 0.5f) * width, 0, (v - 0.5f) * depth});
      mesh->uv.push_back({u, v});
    }
  mesh->colors.assign(mesh->vertices.size(), Rgba32{255, 255, 255, 255});
  mesh->normals.assign(mesh->vertices.size(), Vec3{0, 1, 0});
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      // Corners of one square, in rows of n + 1 vertices. With n = 10, x = 2 and z = 1 they are a
      // = 13, b = 14, c = 24, d = 25.
      const int32_t a = z * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
      // Clockwise seen from above.
      for (int32_t i : {a, c, d, a, d, b}) mesh->triangles.push_back(i);
    }
  return mesh;
}

void Mesh::RecalculateNormals() {
  normals.assign(vertices.size(), Vec3{});
  const size_t n = vertices.size();
  for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
    const int32_t a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
    // The index list is a public field, so a triangle with an index out of range is skipped before
    // it can read or write outside the streams.
    if (a < 0 || b < 0 || c < 0 || static_cast<size_t>(a) >= n || static_cast<size_t>(b) >= n ||
        static_cast<size_t>(c) >= n)
      continue;
    // Front faces wind clockwise seen from outside in this left-handed space.
    const Vec3 face = (vertices[b] - vertices[a]).Cross(vertices[c] - vertices[a]);
    // The cross product is as long as twice the triangle's area, so larger faces weigh more in the
    // sum.
    for (int32_t i : {a, b, c}) normals[static_cast<size_t>(i)] = normals[static_cast<size_t>(i)] + face;
  }
  for (Vec3& v : normals) {
    const float len = v.Length();
    // A vertex in no valid triangle, or whose faces cancel out, has no direction to scale and gets
    // straight up.
    v = len > 0 ? v * (1.0f / len) : Vec3{0, 1, 0};
  }
}

}  // namespace engine
