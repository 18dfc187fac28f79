#pragma once
// Layout: groups that place their children in a row, a column or a grid,
// elements that state their sizes, and fitters that size a node to its
// content. The canvas pass runs them top-down before it places the node.
#include "engine/component.h"
#include "engine/math.h"
#include "engine/watched.h"

namespace engine::ui {

class RectTransform;

enum class TextAnchor {
  UpperLeft = 0, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight
};
// 0, 0.5 or 1 along x (left to right) and y (top to bottom) for an anchor.
float AnchorFractionX(TextAnchor a);
float AnchorFractionY(TextAnchor a);

struct RectOffset {
  int left = 0, right = 0, top = 0, bottom = 0;
  int horizontal() const { return left + right; }
  int vertical() const { return top + bottom; }
  bool operator==(const RectOffset&) const = default;
};

// Sizes a node states for layout; -1 leaves a size to the content.
class LayoutElement final : public Behaviour {
 public:
  const char* TypeName() const override { return "LayoutElement"; }
  Watched<bool> ignoreLayout{this, false};
  Watched<float> minWidth{this, -1}, minHeight{this, -1};
  Watched<float> preferredWidth{this, -1}, preferredHeight{this, -1};
  Watched<float> flexibleWidth{this, -1}, flexibleHeight{this, -1};
};

struct LayoutSizes {
  Vec2 min, preferred, flexible;
};
// What a node asks of a layout group on one node: its LayoutElement, else its
// own layout group, else its graphic's preferred size.
LayoutSizes LayoutSizesOf(Node* node);

class LayoutGroup : public Behaviour {
 public:
  Watched<RectOffset> padding{this};
  Watched<TextAnchor> childAlignment{this, TextAnchor::UpperLeft};
  // Minimum and preferred size of the group from its children.
  virtual LayoutSizes Sizes() = 0;
  // Places the children inside the node's rectangle.
  virtual void SetLayout() = 0;

 protected:
  // The children that take part, in order (active, not ignoring layout).
  template <class F>
  void ForEachChild(F&& f) const;
  static void SetChild(RectTransform* rt, float x, float y, float w, float h);
};

// Children in a row (horizontal) or a column (vertical).
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
 public:
  Watched<float> spacing{this, 0};
  Watched<bool> childControlWidth{this, false}, childControlHeight{this, false};
  Watched<bool> childForceExpandWidth{this, true}, childForceExpandHeight{this, true};
  LayoutSizes Sizes() override;
  void SetLayout() override;

 protected:
  explicit HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {}

 private:
  bool vertical_;
};

class HorizontalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
 public:
  HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
  const char* TypeName() const override { return "HorizontalLayoutGroup"; }
};

class VerticalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
 public:
  VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
  const char* TypeName() const override { return "VerticalLayoutGroup"; }
};

class GridLayoutGroup final : public LayoutGroup {
 public:
  const char* TypeName() const override { return "GridLayoutGroup"; }
  enum class Corner { UpperLeft = 0, UpperRight = 1, LowerLeft = 2, LowerRight = 3 };
  enum class Axis { Horizontal = 0, Vertical = 1 };
  enum class Constraint { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };
  Watched<Vec2> cellSize{this, {100, 100}};
  Watched<Vec2> spacing{this, {0, 0}};
  Watched<Corner> startCorner{this, Corner::UpperLeft};
  Watched<Axis> startAxis{this, Axis::Horizontal};
  Watched<Constraint> constraint{this, Constraint::Flexible};
  Watched<int> constraintCount{this, 2};
  LayoutSizes Sizes() override;
  void SetLayout() override;

 private:
  // Columns and rows for `count` children in a rectangle `width` wide.
  void Grid(int count, float width, float height, int& columns, int& rows) const;
};

// Sizes its node to the node's minimum or preferred content size.
class ContentSizeFitter final : public Behaviour {
 public:
  const char* TypeName() const override { return "ContentSizeFitter"; }
  enum class FitMode { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };
  Watched<FitMode> horizontalFit{this, FitMode::Unconstrained};
  Watched<FitMode> verticalFit{this, FitMode::Unconstrained};
};

// The canvas pass: fitters on the node, then the node's layout group.
void RunLayoutControllers(Node* node);
struct NodeParts;
void RunLayoutControllers(RectTransform* rt, const NodeParts& parts);

}  // namespace engine::ui
