/*
 * Maps sorting layer names to indices, chooses the mesh a MeshRenderer draws and puts a
 * world-space box around it. The box follows whichever mesh drawnMesh returns and the node's
 * transform at the time of the call.
 */
#include "engine/render/mesh_renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "engine/node.h"
#include "engine/render/matrix.h"
#include "engine/render/mesh_filter.h"

namespace engine {

namespace {
// The position in this array is the layer index, so reordering it changes the result of
// SortingLayerIndex. The fallback of 1 there must keep matching "Default".
constexpr std::array<std::string_view, 5> kSortingLayers = {"Background", "Default", "Foreground", "UI", "Overlay"};
}

int SortingLayerIndex(const std::string& name) {
  for (size_t i = 0; i < kSortingLayers.size(); ++i)
    if (kSortingLayers[i] == name) return static_cast<int>(i);
  return 1;
}

int Renderer::sortingLayerID() const { return SortingLayerIndex(sortingLayerName); }

const Mesh* MeshRenderer::drawnMesh() const {
  if (mesh) return mesh.get();
  const MeshFilter* filter = node()->GetComponent<MeshFilter>();
  return filter ? filter->mesh.get() : nullptr;
}

Bounds MeshRenderer::bounds() const {
  const Mesh* m = drawnMesh();
  if (!m || m->vertices.empty()) return {node()->position(), {0, 0, 0}};
  // The world box around the eight corners of the local box.
  const Bounds local = m->bounds();
  const Matrix4x4 model = Matrix4x4::TRS(node()->position(), node()->rotation(), node()->lossyScale());
  // Starting inverted lets the first corner replace both limits.
  Vec3 lo{INFINITY, INFINITY, INFINITY}, hi{-INFINITY, -INFINITY, -INFINITY};
  for (int i = 0; i < 8; ++i) {
    // Bits 0, 1 and 2 of i choose the sign on x, y and z: i = 5 takes +x, -y, +z.
    const Vec3 corner = local.center + Vec3{(i & 1) ? local.extents.x : -local.extents.x,
                                            (i & 2) ? local.extents.y : -local.extents.y,
                                            (i & 4) ? local.extents.z : -local.extents.z};
    const Vec3 w = model.MultiplyPoint3x4(corner);
    lo = {std::min(lo.x, w.x), std::min(lo.y, w.y), std::min(lo.z, w.z)};
    hi = {std::max(hi.x, w.x), std::max(hi.y, w.y), std::max(hi.z, w.z)};
  }
  return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

}  // namespace engine
