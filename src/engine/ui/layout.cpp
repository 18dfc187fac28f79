/*
 * Measures nodes and places children for row, column and grid groups. Measuring goes through
 * LayoutSizesOf, which asks a group for its sizes; a row or column asks its children in turn, so
 * nested groups are measured recursively. Placing starts in RunLayoutControllers, which first fits
 * the node to its content and then lets its group arrange the children inside the resulting size.
 * Both halves use the same child filter, so they agree on which children count. Positions are
 * computed from the top left with y growing downwards, and SetChild converts them.
 */
#include "engine/ui/layout.h"

#include <algorithm>
#include <cmath>

#include "engine/node.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

// Treats the anchor as a cell in rows of three: value 5 gives column 2, fraction 1, and row 1,
// fraction 0.5. Fraction 0 means left or top.
float AnchorFractionX(TextAnchor a) { return static_cast<float>(static_cast<int>(a) % 3) * 0.5f; }
float AnchorFractionY(TextAnchor a) { return static_cast<float>(static_cast<int>(a) / 3) * 0.5f; }

// Collects the minimum, preferred and flexible size of one node. An enabled group takes precedence
// over a Graphic, and a Graphic supplies only a preferred size, so its minimum stays 0 unless a
// LayoutElement sets one.
LayoutSizes LayoutSizesOf(Node* node) {
  LayoutSizes s{};
  if (auto* group = node->GetComponent<LayoutGroup>(); group && group->enabled()) {
    s = group->Sizes();
  } else if (auto* g = node->GetComponent<Graphic>(); g && g->enabled()) {
    const Vec2 p = g->preferredSize();
    s.preferred = {std::max(p.x, 0.0f), std::max(p.y, 0.0f)};
  }
  if (auto* le = node->GetComponent<LayoutElement>(); le && le->enabled()) {
    // A negative value means not set, so each axis is overridden on its own, and zero is a real
    // override.
    if (le->minWidth >= 0) s.min.x = le->minWidth;
    if (le->minHeight >= 0) s.min.y = le->minHeight;
    if (le->preferredWidth >= 0) s.preferred.x = le->preferredWidth;
    if (le->preferredHeight >= 0) s.preferred.y = le->preferredHeight;
    if (le->flexibleWidth >= 0) s.flexible.x = le->flexibleWidth;
    if (le->flexibleHeight >= 0) s.flexible.y = le->flexibleHeight;
  }
  // Keeps preferred at or above minimum, which the shrinking in SetLayout relies on. A minimum of
  // 50 over a preferred 30 gives 50.
  s.preferred.x = std::max(s.preferred.x, s.min.x);
  s.preferred.y = std::max(s.preferred.y, s.min.y);
  return s;
}

// Visits the children that take part in layout, in sibling order. Inactive children, those without
// a RectTransform and those marked ignoreLayout take no space and are not moved.
template <class F>
void LayoutGroup::ForEachChild(F&& f) const {
  for (size_t i = 0; i < node()->childCount(); ++i) {
    Node* c = node()->GetChild(i);
    if (!c->activeSelf()) continue;
    auto* rt = c->GetComponent<RectTransform>();
    if (!rt) continue;
    if (auto* le = c->GetComponent<LayoutElement>(); le && le->enabled() && le->ignoreLayout) continue;
    f(c, rt);
  }
}

// Takes a top left corner with y downwards. Both anchors sit on the parent's top left, so
// sizeDelta is the size itself. The position is that of the pivot: a 100x40 child at (10, 20) with
// a centred pivot lands at (60, -40).
void LayoutGroup::SetChild(RectTransform* rt, float x, float y, float w, float h) {
  rt->anchorMin = rt->anchorMax = {0, 1};
  rt->sizeDelta = {w, h};
  rt->SetAnchoredPosition({x + rt->pivot->x * w, -(y + (1 - rt->pivot->y) * h)});
}

namespace {
// Called with vertical_ it reads the main axis, and with !vertical_ the cross axis, so one body
// serves rows and columns.
float Along(Vec2 v, bool vertical) { return vertical ? v.y : v.x; }
}  // namespace

// Adds up the children along the main axis and takes the largest across it. Widths of 50 and 30
// with spacing 10 and padding 5 on both sides give 100. The flexible size stays zero, so a nested
// group stretches only through a LayoutElement or its parent's force expand.
LayoutSizes HorizontalOrVerticalLayoutGroup::Sizes() {
  LayoutSizes out{};
  const bool controlMain = vertical_ ? childControlHeight : childControlWidth;
  const bool controlCross = vertical_ ? childControlWidth : childControlHeight;
  int n = 0;
  float mainMin = 0, mainPref = 0, crossMin = 0, crossPref = 0;
  ForEachChild([&](Node* c, RectTransform* rt) {
    const LayoutSizes s = LayoutSizesOf(c);
    const Vec2 size = rt->size();
    // A child whose size the group does not control counts with its current size, as both minimum
    // and preferred.
    mainMin += controlMain ? Along(s.min, vertical_) : Along(size, vertical_);
    mainPref += controlMain ? Along(s.preferred, vertical_) : Along(size, vertical_);
    crossMin = std::max(crossMin, controlCross ? Along(s.min, !vertical_) : Along(size, !vertical_));
    crossPref = std::max(crossPref, controlCross ? Along(s.preferred, !vertical_) : Along(size, !vertical_));
    ++n;
  });
  const float gaps = n > 1 ? spacing * static_cast<float>(n - 1) : 0;
  const float padMain = static_cast<float>(vertical_ ? padding->vertical() : padding->horizontal());
  const float padCross = static_cast<float>(vertical_ ? padding->horizontal() : padding->vertical());
  const Vec2 minV = vertical_ ? Vec2{crossMin + padCross, mainMin + gaps + padMain} : Vec2{mainMin + gaps + padMain, crossMin + padCross};
  const Vec2 prefV = vertical_ ? Vec2{crossPref + padCross, mainPref + gaps + padMain} : Vec2{mainPref + gaps + padMain, crossPref + padCross};
  out.min = minV;
  out.preferred = prefV;
  return out;
}

// Two passes: the first totals the children's sizes, the second gives each child a slot and places
// it. The totals must be complete before any slot can be worked out.
void HorizontalOrVerticalLayoutGroup::SetLayout() {
  RectTransform* self = node()->GetComponent<RectTransform>();
  if (!self) return;
  const Vec2 area = self->size();
  const bool controlMain = vertical_ ? childControlHeight : childControlWidth;
  const bool controlCross = vertical_ ? childControlWidth : childControlHeight;
  const bool expandMain = vertical_ ? childForceExpandHeight : childForceExpandWidth;
  const bool expandCross = vertical_ ? childForceExpandWidth : childForceExpandHeight;
  const float mainAvail = Along(area, vertical_) - static_cast<float>(vertical_ ? padding->vertical() : padding->horizontal());
  const float crossAvail = Along(area, !vertical_) - static_cast<float>(vertical_ ? padding->horizontal() : padding->vertical());

  float sumMin = 0, sumPref = 0, sumFlex = 0;
  int n = 0;
  ForEachChild([&](Node* c, RectTransform* rt) {
    const LayoutSizes s = LayoutSizesOf(c);
    const float cur = Along(rt->size(), vertical_);
    sumMin += controlMain ? Along(s.min, vertical_) : cur;
    sumPref += controlMain ? Along(s.preferred, vertical_) : cur;
    sumFlex += std::max(Along(s.flexible, vertical_), expandMain ? 1.0f : 0.0f);
    ++n;
  });
  if (n == 0) return;
  const float space = mainAvail - spacing * static_cast<float>(n - 1);
  // Says how far the children can go from minimum towards preferred. Minimums of 50 and 50,
  // preferred sizes of 100 and 100 and a space of 150 give 0.5, so each gets 75. Below the total
  // minimum it is 0, and the children overflow.
  const float shrink = sumPref > sumMin ? std::clamp((space - sumMin) / (sumPref - sumMin), 0.0f, 1.0f) : 1.0f;
  const float extra = std::max(space - sumPref, 0.0f);
  const float alignMain = vertical_ ? AnchorFractionY(childAlignment) : AnchorFractionX(childAlignment);
  const float alignCross = vertical_ ? AnchorFractionX(childAlignment) : AnchorFractionY(childAlignment);
  float pos = static_cast<float>(vertical_ ? padding->top : padding->left);
  // Alignment moves the whole run only when no child is flexible; otherwise the slots absorb the
  // spare room.
  if (sumFlex <= 0) pos += extra * alignMain;
  ForEachChild([&](Node* c, RectTransform* rt) {
    const LayoutSizes s = LayoutSizesOf(c);
    const Vec2 cur = rt->size();
    const float min = controlMain ? Along(s.min, vertical_) : Along(cur, vertical_);
    const float pref = controlMain ? Along(s.preferred, vertical_) : Along(cur, vertical_);
    const float flex = std::max(Along(s.flexible, vertical_), expandMain ? 1.0f : 0.0f);
    // Surplus is shared by flexible weight: preferred sizes of 100 and 100 in a space of 290 leave
    // 90, so weights 1 and 2 give slots of 130 and 160.
    float slot = space < sumPref ? min + (pref - min) * shrink : pref + (sumFlex > 0 ? extra * flex / sumFlex : 0);
    const float mainSize = controlMain ? slot : Along(cur, vertical_);
    // Matters only when the size is not controlled: the child keeps its size and is aligned inside
    // its slot.
    const float mainPos = pos + (slot - mainSize) * alignMain;

    float crossSize = Along(cur, !vertical_);
    if (controlCross) {
      const float flexCross = std::max(Along(s.flexible, !vertical_), expandCross ? 1.0f : 0.0f);
      // Any positive flexible value fills the cross axis; its amount makes no difference there.
      // Otherwise the preferred size is capped by the room, but the minimum wins: room 80,
      // preferred 100 and minimum 90 give 90.
      crossSize = flexCross > 0 ? crossAvail : std::min(Along(s.preferred, !vertical_), crossAvail);
      crossSize = std::max(crossSize, Along(s.min, !vertical_));
    }
    const float crossPos = static_cast<float>(vertical_ ? padding->left : padding->top) + (crossAvail - crossSize) * alignCross;
    if (vertical_) SetChild(rt, crossPos, mainPos, crossSize, mainSize);
    else SetChild(rt, mainPos, crossPos, mainSize, crossSize);
    // Advances by the slot, not the child's size, so the spare room in a slot is kept.
    pos += slot + spacing;
  });
}

// Works out the cell counts for a number of children. Divisions round up, so 7 children in 3
// columns need 3 rows. The constraint count is raised to at least 1, which keeps the divisor from
// being zero.
void GridLayoutGroup::Grid(int count, float width, float height, int& columns, int& rows) const {
  const int k = std::max(constraintCount.value(), 1);
  if (constraint == Constraint::FixedColumnCount) {
    columns = k;
    rows = (count + k - 1) / k;
  } else if (constraint == Constraint::FixedRowCount) {
    rows = k;
    columns = (count + k - 1) / k;
  } else if (startAxis == Axis::Horizontal) {
    // One spacing is added because n cells have only n - 1 gaps. A width of 320 with cells of 100
    // and spacing 10 gives 330 / 110 = 3 columns. The small addition keeps an exact fit from being
    // rounded down to one column fewer.
    const float inner = width - static_cast<float>(padding->horizontal()) + spacing->x;
    columns = std::max(1, static_cast<int>(std::floor((inner + 0.001f) / (cellSize->x + spacing->x))));
    rows = (count + columns - 1) / columns;
  } else {
    const float inner = height - static_cast<float>(padding->vertical()) + spacing->y;
    rows = std::max(1, static_cast<int>(std::floor((inner + 0.001f) / (cellSize->y + spacing->y))));
    columns = (count + rows - 1) / rows;
  }
  // With no children the rounded up division gives 0, so both counts are raised to 1.
  columns = std::max(columns, 1);
  rows = std::max(rows, 1);
}

LayoutSizes GridLayoutGroup::Sizes() {
  int n = 0;
  ForEachChild([&](Node*, RectTransform*) { ++n; });
  RectTransform* self = node()->GetComponent<RectTransform>();
  const Vec2 area = self ? self->size() : Vec2{};
  int columns = 1, rows = 1;
  Grid(n, area.x, area.y, columns, rows);
  if (constraint == Constraint::Flexible && startAxis == Axis::Horizontal && n > 0) {
    // Preferred: as square as possible; the height follows the current width.
    const int squareColumns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
    const float prefW = static_cast<float>(padding->horizontal()) + squareColumns * cellSize->x + (squareColumns - 1) * spacing->x;
    LayoutSizes s{};
    s.min = {static_cast<float>(padding->horizontal()) + cellSize->x, 0};
    s.preferred = {prefW, static_cast<float>(padding->vertical()) + rows * cellSize->y + (rows - 1) * spacing->y};
    s.min.y = s.preferred.y;
    return s;
  }
  LayoutSizes s{};
  s.preferred = {static_cast<float>(padding->horizontal()) + columns * cellSize->x + std::max(columns - 1, 0) * spacing->x,
                 static_cast<float>(padding->vertical()) + rows * cellSize->y + std::max(rows - 1, 0) * spacing->y};
  s.min = s.preferred;
  return s;
}

void GridLayoutGroup::SetLayout() {
  RectTransform* self = node()->GetComponent<RectTransform>();
  if (!self) return;
  int n = 0;
  ForEachChild([&](Node*, RectTransform*) { ++n; });
  if (n == 0) return;
  const Vec2 area = self->size();
  int columns = 1, rows = 1;
  Grid(n, area.x, area.y, columns, rows);
  // Fewer children than cells in a line make the block narrower, so 2 children in a 5 column grid
  // are aligned as a block of 2.
  const int usedColumns = startAxis == Axis::Horizontal ? std::min(columns, n) : columns;
  const int usedRows = startAxis == Axis::Vertical ? std::min(rows, n) : rows;
  const float needW = usedColumns * cellSize->x + (usedColumns - 1) * spacing->x;
  const float needH = usedRows * cellSize->y + (usedRows - 1) * spacing->y;
  const float startX = static_cast<float>(padding->left) +
                       (area.x - static_cast<float>(padding->horizontal()) - needW) * AnchorFractionX(childAlignment);
  const float startY = static_cast<float>(padding->top) +
                       (area.y - static_cast<float>(padding->vertical()) - needH) * AnchorFractionY(childAlignment);
  int i = 0;
  ForEachChild([&](Node*, RectTransform* rt) {
    int col, row;
    if (startAxis == Axis::Horizontal) {
      // With 3 columns, child 4 goes to column 1, row 1. Filling by columns swaps the two roles.
      col = i % columns;
      row = i / columns;
    } else {
      row = i % rows;
      col = i / rows;
    }
    // Other starting corners mirror the index inside the used block: of 3 columns, column 0
    // becomes 2.
    if (startCorner == Corner::UpperRight || startCorner == Corner::LowerRight) col = usedColumns - 1 - col;
    if (startCorner == Corner::LowerLeft || startCorner == Corner::LowerRight) row = usedRows - 1 - row;
    SetChild(rt, startX + col * (cellSize->x + spacing->x), startY + row * (cellSize->y + spacing->y), cellSize->x, cellSize->y);
    ++i;
  });
}

// Handles this node only and does not descend to its children. The fitter must run before the
// group, because SetLayout reads the node's own size to share it out.
void RunLayoutControllers(Node* node) {
  RectTransform* rt = node->GetComponent<RectTransform>();
  if (!rt) return;
  const NodeParts& parts = rt->parts();
  if (auto* fitter = parts.fitter; fitter && fitter->enabled()) {
    {
      const LayoutSizes s = LayoutSizesOf(node);
      using Fit = ContentSizeFitter::FitMode;
      // An unconstrained axis keeps its current size.
      if (fitter->horizontalFit != Fit::Unconstrained)
        rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal,
                                      fitter->horizontalFit == Fit::MinSize ? s.min.x : s.preferred.x);
      if (fitter->verticalFit != Fit::Unconstrained)
        rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical,
                                      fitter->verticalFit == Fit::MinSize ? s.min.y : s.preferred.y);
    }
  }
  if (auto* group = parts.layout; group && group->enabled()) group->SetLayout();
}

}  // namespace engine::ui
