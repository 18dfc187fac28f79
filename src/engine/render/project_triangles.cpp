/*
 * Turns shaded view-space triangles into screen vertices and indices. With culling off and every
 * vertex within the depth range, vertices map one to one and valid triangles keep their indices.
 * Otherwise each triangle is clipped, optionally culled, and written with vertices of its own, so
 * output indices no longer match the input. If depths are asked for, both paths write one average
 * view depth per output triangle, in the order of the index triples.
 */
#include <cmath>

#include "engine/render/render_device.h"

namespace engine {
namespace {

// The 8-bit channels are subtracted as int, so a falling value does not wrap: 200 to 100 at t =
// 0.25 gives 175.
ShadedVertex Lerp(const ShadedVertex& a, const ShadedVertex& b, float t) {
  auto mix = [t](float x, float y) { return x + (y - x) * t; };
  auto mix8 = [t](uint8_t x, uint8_t y) { return static_cast<uint8_t>(std::lround(x + (y - x) * t)); };
  return {{mix(a.view.x, b.view.x), mix(a.view.y, b.view.y), mix(a.view.z, b.view.z)},
          {mix(a.offset.x, b.offset.x), mix(a.offset.y, b.offset.y)},
          {mix8(a.color.r, b.color.r), mix8(a.color.g, b.color.g), mix8(a.color.b, b.color.b), mix8(a.color.a, b.color.a)},
          {mix(a.uv.x, b.uv.x), mix(a.uv.y, b.uv.y)}};
}

ScreenVertex ToScreen(const ShadedVertex& v, const Projection& p) {
  // The offset is added after projection, in pixels, so distance does not shrink it. Flipping y
  // then puts the origin at the top: with height 720, y = 700 and offset 10 give 10.
  Vec3 s = p.ViewToScreen(v.view);
  return {s.x + v.offset.x, p.height - (s.y + v.offset.y), v.color, v.uv.x, v.uv.y};
}

// Front faces wind clockwise on a y-up screen, so counter-clockwise in SDL's y-down pixels.
bool FacesAway(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c) {
  // Twice the signed area: (0, 0), (10, 0), (0, 10) gives 100 and faces the viewer, and swapping
  // the last two gives -100. Zero counts as facing away, so edge-on triangles are dropped too.
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) <= 0;
}

}  // namespace

void ProjectTriangles(const std::vector<ShadedVertex>& vertices, const int32_t* indices, size_t indexCount,
                      const Projection& projection, bool cullBack, std::vector<ScreenVertex>& outVertices,
                      std::vector<int>& outIndices, std::vector<float>* depths) {
  outVertices.clear();
  outIndices.clear();
  if (depths) depths->clear();
  const float nearZ = projection.nearClip, farZ = projection.farClip;
  const size_t n = vertices.size();

  // The common case (HUD, UI): every vertex in range, so vertices project one
  // to one and indices pass through. Projected in the same pass that checks
  // the range; the first vertex out of range sends the mesh to clipping.
  bool allInside = !cullBack;
  if (allInside) {
    outVertices.resize(n);
    ScreenVertex* out = outVertices.data();
    for (size_t i = 0; i < n && allInside; ++i) {
      allInside = vertices[i].view.z >= nearZ && vertices[i].view.z <= farZ;
      out[i] = ToScreen(vertices[i], projection);
    }
    if (!allInside) outVertices.clear();
  }
  if (allInside) {
    // Room for the whole triangles only, so 8 indices reserve 6. The resize after the loop cuts
    // off what skipped triangles left unused.
    outIndices.resize(indexCount - indexCount % 3);
    int* written = outIndices.data();
    for (size_t t = 0; t + 2 < indexCount; t += 3) {
      const int32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
      if (a < 0 || b < 0 || c < 0 || static_cast<size_t>(a) >= n || static_cast<size_t>(b) >= n ||
          static_cast<size_t>(c) >= n)
        continue;
      written[0] = a;
      written[1] = b;
      written[2] = c;
      written += 3;
      if (depths) depths->push_back((vertices[a].view.z + vertices[b].view.z + vertices[c].view.z) / 3.0f);
    }
    outIndices.resize(static_cast<size_t>(written - outIndices.data()));
    return;
  }

  ShadedVertex poly[4];
  for (size_t t = 0; t + 2 < indexCount; t += 3) {
    const int32_t idx[3] = {indices[t], indices[t + 1], indices[t + 2]};
    bool valid = true;
    for (int32_t i : idx) valid = valid && i >= 0 && static_cast<size_t>(i) < n;
    if (!valid) continue;
    const ShadedVertex* tri[3] = {&vertices[idx[0]], &vertices[idx[1]], &vertices[idx[2]]};
    // The far plane only rejects whole triangles; one that crosses it is kept uncut.
    if (tri[0]->view.z > farZ && tri[1]->view.z > farZ && tri[2]->view.z > farZ) continue;
    // Clip against the near plane (Sutherland-Hodgman): a triangle gives at most four corners.
    int count = 0;
    for (int e = 0; e < 3; ++e) {
      const ShadedVertex& a = *tri[e];
      const ShadedVertex& b = *tri[(e + 1) % 3];
      const bool aIn = a.view.z >= nearZ, bIn = b.view.z >= nearZ;
      if (aIn) poly[count++] = a;
      // The ends lie on different sides, so their depths differ and the divisor is not zero. With
      // nearZ 0.3 and depths 0.1 and 0.5, t is 0.2 / 0.4 = 0.5.
      if (aIn != bIn) poly[count++] = Lerp(a, b, (nearZ - a.view.z) / (b.view.z - a.view.z));
    }
    if (count < 3) continue;
    ScreenVertex s[4];
    float depth = 0;
    for (int i = 0; i < count; ++i) {
      s[i] = ToScreen(poly[i], projection);
      depth += poly[i].view.z;
    }
    // Tested after clipping, because a corner behind a perspective camera projects mirrored and
    // would spoil the winding.
    if (cullBack && FacesAway(s[0], s[1], s[2])) continue;
    const int base = static_cast<int>(outVertices.size());
    outVertices.insert(outVertices.end(), s, s + count);
    // A fan from the first corner: four corners give 0-1-2 and 0-2-3, both with the depth of the
    // whole polygon.
    for (int i = 1; i + 1 < count; ++i) {
      outIndices.insert(outIndices.end(), {base, base + i, base + i + 1});
      if (depths) depths->push_back(depth / static_cast<float>(count));
    }
  }
}

}  // namespace engine
