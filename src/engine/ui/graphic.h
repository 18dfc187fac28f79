#pragma once
// Graphic: a UI element that draws. A graphic builds its vertices in its
// rectangle's space (`OnPopulateMesh`), lets the mesh modifiers on its node
// rewrite them (`BaseMeshEffect`, e.g. Shadow and Outline), and keeps them
// until something it is drawn from changes: its rectangle, colour, texture or
// content. The canvas then places them on the screen and batches graphics
// that share a texture.
#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/render/rect.h"
#include "engine/ui/vertex_helper.h"
#include "engine/watched.h"

namespace engine {
class Font;
class Material;
class Texture2D;
}

namespace engine::ui {

class RectTransform;
class Canvas;

class Graphic : public Behaviour {
 public:
  Watched<ColorF> color{this, {1, 1, 1, 1}};
  Watched<bool> raycastTarget{this, true};
  Watched<std::shared_ptr<Material>> material{this};  // null: the default UI material
  // Multiplies the colour without changing it (transitions of controls).
  Watched<ColorF> tint{this, {1, 1, 1, 1}};

  RectTransform* rectTransform() const;
  // The texture drawn with: the material's main texture, else the graphic's own.
  std::shared_ptr<Texture2D> texture() const;
  virtual std::shared_ptr<Texture2D> mainTexture() const { return nullptr; }

  // Builds the vertices in rectangle space. The default is the rectangle in
  // the graphic's colour.
  virtual void OnPopulateMesh(VertexHelper& vh);
  // Whether a point in rectangle space hits the graphic (the rectangle, by default).
  virtual bool IsRaycastLocationValid(Vec2 local) const;
  // Preferred size for layout groups and size fitters; -1 when it has none.
  virtual Vec2 preferredSize() { return {-1, -1}; }

  // Forces a rebuild of the vertices at the next canvas pass.
  void SetVerticesDirty() { SetAllDirty(); }
  void SetAllDirty() {
    dirty_ = true;
    if (node()) node()->NotifyChanged();
  }
  // Sets the colour's or the tint's alpha only.
  void SetAlpha(float a) {
    ColorF c = color;
    c.a = a;
    color = c;
  }
  void SetTintAlpha(float a) {
    ColorF c = tint;
    c.a = a;
    tint = c;
  }

  // Whether the vertices depend on state outside the graphic's watched
  // fields (an atlas, a public container): the canvas then asks
  // `OutsideStateChanged` every pass instead of waiting to be told.
  virtual bool PollsOutsideState() const { return false; }
  bool OutsideStateChanged() { return ContentChanged(); }
  // The font whose atlas the vertices point into, or null; a rebuilt atlas
  // moves every glyph, so the canvas redraws what uses it.
  virtual std::shared_ptr<Font> atlasFont() const { return nullptr; }

  // Set by the canvas pass; tests read them.
  int rebuildCount() const { return rebuilds_; }
  const VertexHelper& mesh() const { return mesh_; }

  // The canvas pass: rebuilds when something changed; true when it did.
  // `rect`: the rectangle the vertices are built in (a new pivot moves it
  // without resizing it). `effects`: whether the node has mesh effects.
  bool RebuildIfNeeded(const Rect& rect, bool effects = true);

 protected:
  // Whether what the vertices are built from changed since the last build
  // (subclasses compare their own fields and call the base).
  virtual bool ContentChanged() { return false; }
  // Remembers what the vertices were built from.
  virtual void ContentBuilt() {}
  static Rgba32 ToColor32(ColorF c) { return c.ToRgba32(); }

 private:
  VertexHelper mesh_;
  Rect builtRect_{0, 0, -1, -1};
  ColorF builtColor_{-1, -1, -1, -1};
  bool dirty_ = true;
  int rebuilds_ = 0;
};

// A component that rewrites the vertices of the graphic on its node.
class BaseMeshEffect : public Behaviour {
 public:
  virtual void ModifyMesh(VertexHelper& vh) = 0;
  // Whether a field changed since the last call (the graphic then rebuilds).
  virtual bool Changed() { return false; }
};

// A copy of the vertices shifted and recoloured beneath the originals.
class Shadow : public BaseMeshEffect {
 public:
  const char* TypeName() const override { return "Shadow"; }
  Watched<ColorF> effectColor{this, {0, 0, 0, 0.5f}};
  Watched<Vec2> effectDistance{this, {1, -1}};
  Watched<bool> useGraphicAlpha{this, true};
  void ModifyMesh(VertexHelper& vh) override;
  bool Changed() override;

 protected:
  // Adds a shifted copy of `source` in the effect colour beneath everything.
  void AddCopy(VertexHelper& vh, const VertexHelper& source, Vec2 shift) const;

 private:
  ColorF seenColor_{-1, -1, -1, -1};
  Vec2 seenDistance_{1e9f, 1e9f};
  bool seenAlpha_ = true;
};

// Four shifted copies around the originals.
class Outline final : public Shadow {
 public:
  const char* TypeName() const override { return "Outline"; }
  void ModifyMesh(VertexHelper& vh) override;
};

}  // namespace engine::ui
