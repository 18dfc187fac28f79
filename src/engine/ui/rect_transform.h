#pragma once
// RectTransform: the rectangle of a UI node inside its parent's rectangle.
//
// Anchors are fractions of the parent's rectangle; the node's own rectangle is
// the anchored area grown by `sizeDelta`, placed so that its `pivot` sits at
// `anchoredPosition` from the anchor reference point. Changing anchors, pivot
// or the parent's size keeps the anchored position and moves the node; code
// that moves the node directly changes the anchored position instead.
#include <cmath>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/render/matrix.h"
#include "engine/render/rect.h"
#include "engine/ui/ui_geometry.h"
#include "engine/watched.h"

namespace engine::ui {

class Graphic;
class CanvasGroup;
class Mask;
class RectMask2D;
class LayoutGroup;
class LayoutElement;
class ContentSizeFitter;
class Canvas;

// The UI components of a node, looked up once and again only when the
// node's components change (the canvas pass reads them every frame).
struct NodeParts {
  size_t count = static_cast<size_t>(-1);
  const Component* last = nullptr;
  Graphic* graphic = nullptr;
  CanvasGroup* group = nullptr;
  Mask* mask = nullptr;
  RectMask2D* rectMask = nullptr;
  LayoutGroup* layout = nullptr;
  LayoutElement* element = nullptr;
  ContentSizeFitter* fitter = nullptr;
  Canvas* canvas = nullptr;
  bool effects = false;  // a mesh effect is on the node
};

class RectTransform final : public Component, public NodeWatcher {
 public:
  const char* TypeName() const override { return "RectTransform"; }
  RectTransform() = default;
  ~RectTransform() override;

  enum class Axis { Horizontal = 0, Vertical = 1 };
  enum class Edge { Left = 0, Right = 1, Top = 2, Bottom = 3 };

  Watched<Vec2> anchorMin{this, {0.5f, 0.5f}};
  Watched<Vec2> anchorMax{this, {0.5f, 0.5f}};
  Watched<Vec2> pivot{this, {0.5f, 0.5f}};
  Watched<Vec2> sizeDelta{this, {100, 100}};
  // An anchored position a template set, applied when the parent is known
  // (NaN: none).
  Watched<Vec2> pendingAnchoredPosition{this, {NAN, NAN}};
  // Brings the node's position and the anchored position into agreement
  // (see above); the canvas pass runs it top-down every frame.
  void Sync();
  // The same, and the rectangle, for a known parent rectangle (the canvas pass).
  void SyncIn(const Rect& parent);
  Rect RectIn(const Rect& parent) const;
  const NodeParts& parts();

  // The rectangle in the node's own space (the pivot at the origin).
  Rect rect() const;
  Vec2 size() const;
  Vec2 anchoredPosition() const;
  void SetAnchoredPosition(Vec2 p);
  // Sizes along one axis keeping the anchors (sizeDelta absorbs the rest).
  void SetSizeWithCurrentAnchors(Axis axis, float size);
  // Anchors the node to an edge of its parent, inset and sized in pixels.
  void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);
  // Moves the pivot keeping the rectangle where it is.
  void SetPivotKeepingRect(Vec2 p);
  // Stretches over the whole parent rectangle.
  void Stretch();

  // Corners in world space: bottom-left, top-left, top-right, bottom-right.
  void GetWorldCorners(Vec3 out[4]) const;
  void GetLocalCorners(Vec3 out[4]) const;
  // The node's world transform (composed from the local transforms).
  Matrix4x4 localToWorld() const;

  // The RectTransform of the parent node, or null.
  RectTransform* parentRect() const;

  // The canvas pass keeps what it last saw of the node, to notice changes
  // made by any code without setters.
  struct Seen {
    Vec2 anchorMin, anchorMax, pivot, sizeDelta;
    Vec3 localPosition, localScale;
    Quat localRotation;
    bool valid = false;
    bool operator==(const Seen&) const = default;
  };
  Seen Current() const;
  Seen seen;
  Matrix4x4 world;          // world transform at the last canvas pass
  Rect cachedRect;          // rect at the last canvas pass

  // Change tracking. A write to the node or to a watched field of its
  // components marks the node changed and its ancestors as holding a change,
  // so the canvas pass skips every subtree that holds none.
  void NodeChanged() override;
  bool changed() const { return changed_; }
  bool holdsChange() const { return holdsChange_; }
  // The canvas pass takes the marks before it visits the node (writes made
  // while it runs mark again, for the next pass).
  void TakeMarks() { changed_ = holdsChange_ = false; }
  // What the last canvas pass walked the node with: a subtree holding no
  // change, walked by the same canvas with the same inputs, places the same
  // graphics at the same items, so the pass steps over it.
  struct Walked {
    const Canvas* canvas = nullptr;
    uint32_t itemsVersion = 0;
    size_t first = 0, count = 0;  // the subtree's graphics among the canvas's items
    float alpha = 1;
    bool interactable = true, blocks = true;
    ScreenRect clip;
    Rect parentRect;
  };
  Walked walked;

 private:
  bool changed_ = true;      // never visited counts as changed
  bool holdsChange_ = true;  // the node or a descendant changed
  NodeParts parts_;
  Vec2 anchored_;
  Vec3 lastLocal_{NAN, NAN, NAN};  // the node's position when last in agreement
  Rect ParentRectOrZero() const;
  Vec2 AnchorReference(const Rect& parent) const;
};

// The RectTransform of a node, added when missing.
RectTransform* EnsureRectTransform(Node* node);
// The RectTransform of a node or null; cheaper than GetComponent (the canvas
// pass asks for every node every frame).
RectTransform* RectOf(const Node* node);

}  // namespace engine::ui
