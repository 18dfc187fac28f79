/*
 * Builds the vertices of UI graphics and applies the mesh effects on their node. RebuildIfNeeded
 * drives it: it asks the effects and the graphic for changes, refills the mesh, lets the enabled
 * effects rewrite it in component order, then records what it was built from for the next
 * comparison.
 */
#include "engine/ui/graphic.h"

#include "engine/node.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

RectTransform* Graphic::rectTransform() const { return node() ? node()->GetComponent<RectTransform>() : nullptr; }

std::shared_ptr<Texture2D> Graphic::texture() const {
  if (material && material->mainTexture()) return material->mainTexture();
  return mainTexture();
}

void Graphic::OnPopulateMesh(VertexHelper& vh) {
  RectTransform* rt = rectTransform();
  if (!rt) return;
  const Rect r = rt->rect();
  const Rgba32 c = ToColor32(color);
  // Corners run bottom left, top left, top right, bottom right, with texture coordinates to match.
  const UIVertex q[4] = {{{r.xMin(), r.yMin(), 0}, c, {0, 0}},
                         {{r.xMin(), r.yMax(), 0}, c, {0, 1}},
                         {{r.xMax(), r.yMax(), 0}, c, {1, 1}},
                         {{r.xMax(), r.yMin(), 0}, c, {1, 0}}};
  vh.AddQuad(q);
}

bool Graphic::IsRaycastLocationValid(Vec2 local) const {
  RectTransform* rt = rectTransform();
  if (!rt) return false;
  const Rect r = rt->rect();
  return local.x >= r.xMin() && local.x <= r.xMax() && local.y >= r.yMin() && local.y <= r.yMax();
}

bool Graphic::RebuildIfNeeded(const Rect& rect, bool effects) {
  // Every effect is asked, without stopping at the first change, because Changed also stores the
  // values it saw. An effect left out would report its change on the next pass and cause a second
  // rebuild.
  bool effectsChanged = false;
  for (size_t i = 0; effects && i < node()->componentCount(); ++i)
    if (auto* e = dynamic_cast<BaseMeshEffect*>(node()->GetComponentAt(i)))
      effectsChanged |= e->Changed();
  if (!dirty_ && !effectsChanged && rect == builtRect_ && color == builtColor_ && !ContentChanged()) return false;
  mesh_.Clear();
  OnPopulateMesh(mesh_);
  for (size_t i = 0; effects && i < node()->componentCount(); ++i) {
    auto* e = dynamic_cast<BaseMeshEffect*>(node()->GetComponentAt(i));
    if (e && e->isActiveAndEnabled()) e->ModifyMesh(mesh_);
  }
  ContentBuilt();
  builtRect_ = rect;
  builtColor_ = color;
  dirty_ = false;
  ++rebuilds_;
  return true;
}

bool Shadow::Changed() {
  if (effectColor == seenColor_ && effectDistance == seenDistance_ && useGraphicAlpha == seenAlpha_) return false;
  seenColor_ = effectColor;
  seenDistance_ = effectDistance;
  seenAlpha_ = useGraphicAlpha;
  return true;
}

void Shadow::AddCopy(VertexHelper& vh, const VertexHelper& source, Vec2 shift) const {
  // The copy goes first so that it draws beneath what is already there.
  const int offset = source.currentVertCount();
  const Rgba32 ec = effectColor->ToRgba32();
  for (int& i : vh.indices) i += offset;
  vh.verts.insert(vh.verts.begin(), source.verts.begin(), source.verts.end());
  vh.indices.insert(vh.indices.begin(), source.indices.begin(), source.indices.end());
  for (int i = 0; i < offset; ++i) {
    UIVertex& v = vh.verts[static_cast<size_t>(i)];
    v.position.x += shift.x;
    v.position.y += shift.y;
    // Scales the effect's alpha by the vertex's own: 128 with a vertex alpha of 200 gives 100,
    // rounded down.
    const uint8_t a = useGraphicAlpha ? static_cast<uint8_t>(ec.a * v.color.a / 255) : ec.a;
    v.color = {ec.r, ec.g, ec.b, a};
  }
}

void Shadow::ModifyMesh(VertexHelper& vh) {
  // A copy is needed because AddCopy inserts into vh while reading the source.
  const VertexHelper source = vh;
  AddCopy(vh, source, effectDistance);
}

void Outline::ModifyMesh(VertexHelper& vh) {
  // Each shift copies the original vertices, not the earlier copies, so a quad of 4 grows to 20.
  const VertexHelper source = vh;
  const Vec2 d = effectDistance;
  for (Vec2 shift : {Vec2{d.x, d.y}, Vec2{d.x, -d.y}, Vec2{-d.x, d.y}, Vec2{-d.x, -d.y}}) AddCopy(vh, source, shift);
}

}  // namespace engine::ui
