#pragma once
// The vertices a graphic builds, in its rectangle's space (pixels, y up).
#include <cstdint>
#include <vector>

#include "engine/math.h"

namespace engine::ui {

struct UIVertex {
  Vec3 position;
  Rgba32 color{255, 255, 255, 255};
  Vec2 uv;
};

class VertexHelper {
 public:
  void Clear() {
    verts.clear();
    indices.clear();
  }
  int currentVertCount() const { return static_cast<int>(verts.size()); }
  int currentIndexCount() const { return static_cast<int>(indices.size()); }
  void AddVert(Vec3 p, Rgba32 c, Vec2 uv) { verts.push_back({p, c, uv}); }
  void AddVert(const UIVertex& v) { verts.push_back(v); }
  void AddTriangle(int a, int b, int c) { indices.insert(indices.end(), {a, b, c}); }
  // A quad of four vertices: bottom-left, top-left, top-right, bottom-right.
  void AddQuad(const UIVertex (&q)[4]) {
    const int base = currentVertCount();
    for (const UIVertex& v : q) verts.push_back(v);
    AddTriangle(base, base + 1, base + 2);
    AddTriangle(base + 2, base + 3, base);
  }
  // Every triangle as three vertices of its own (six per quad: the quad's
  // 0, 1, 2 then 2, 3, 0), for effects that work glyph by glyph.
  void GetUIVertexStream(std::vector<UIVertex>& out) const {
    out.clear();
    for (int i : indices) out.push_back(verts[static_cast<size_t>(i)]);
  }
  // Replaces the vertices with a stream of triangles.
  void AddUIVertexTriangleStream(const std::vector<UIVertex>& stream) {
    Clear();
    verts = stream;
    for (int i = 0; i < static_cast<int>(stream.size()); ++i) indices.push_back(i);
  }

  std::vector<UIVertex> verts;
  std::vector<int> indices;
};

}  // namespace engine::ui
