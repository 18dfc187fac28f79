/*
 * Lays out a window of lines around a focus point in the viewport and recycles the copies that
 * leave it. LateUpdate notices that the content has moved, OnScroll limits the pull at the ends,
 * and Render walks the lines both ways from the focus line, then lets Resize recentre the content
 * and updates the scrollbar. Jumps (SetIndex, NearIndex, SetValue, Clamp) end in Shift, which
 * positions the content and renders at once. All of them share the focus line's index and start,
 * the end positions and the content position of the last render, so Refresh must have set the
 * direction vectors before any layout.
 */
#include "ui/scroll_rect_table.h"

#include <algorithm>
#include <cmath>

#include "engine/node.h"
#include "engine/templates/node_template.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/slider.h"
#include "ui/lumo_listeners.h"
#include "ui/node_copy.h"
#include "util/log_utils.h"

using engine::Vec2;
using engine::Vec3;
using engine::ui::RectTransform;
using engine::ui::ScrollRect;

namespace {

// The content is this many viewports wide and tall; away from the ends it is
// kept between kBandLow and kBandHigh viewports from its leading edge, and
// put back at kBandMiddle when it leaves that band.
constexpr float kContentSpan = 21, kBandMiddle = 10, kBandLow = 5, kBandHigh = 15;

// Products by component serve as axis masks: multiplying by a direction vector such as (0, -1)
// drops the cross axis and turns the sign of the other.
Vec2 Mul(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
// A share of a thickness; a line of no thickness has no share.
float Ratio(float part, float whole) { return whole != 0 ? part / whole : 0; }
float MaxRatio(Vec2 part, Vec2 whole) { return std::max(Ratio(part.x, whole.x), Ratio(part.y, whole.y)); }
Vec2 Abs(Vec2 v) { return {std::fabs(v.x), std::fabs(v.y)}; }
Vec2 Flat(Vec3 v) { return {v.x, v.y}; }

// Copies are placed by the centre of their rectangle whatever their pivot.
Vec2 CentreOf(RectTransform* copy) {
  const Vec2 size = copy->size();
  const Vec3 p = copy->node()->localPosition();
  return {p.x + (0.5f - copy->pivot->x) * size.x, p.y + (0.5f - copy->pivot->y) * size.y};
}
// Inverse of CentreOf. It needs the copy's final size, so Render calls it only after the render
// callback has run.
void PlaceCentre(RectTransform* copy, Vec2 centre) {
  const Vec2 size = copy->size();
  const Vec3 p = copy->node()->localPosition();
  copy->node()->SetLocalPosition(
      {centre.x - (0.5f - copy->pivot->x) * size.x, centre.y - (0.5f - copy->pivot->y) * size.y, p.z});
}
void MoveBy(RectTransform* copy, Vec2 d) {
  const Vec3 p = copy->node()->localPosition();
  copy->node()->SetLocalPosition({p.x + d.x, p.y + d.y, p.z});
}

}  // namespace

RectTransform* ScrollRectTable::Content() const { return engine::ui::EnsureRectTransform(node()); }

ScrollRect* ScrollRectTable::View() const {
  // Looked up on each call, so a move to another parent needs no cached pointer to be updated.
  for (engine::Node* n = node()->parent(); n; n = n->parent())
    if (auto* sr = n->GetComponent<ScrollRect>()) return sr;
  return nullptr;
}

Vec2 ScrollRectTable::ContentPosition() const { return Content()->anchoredPosition(); }

void ScrollRectTable::SetContentPosition(Vec2 p) { Content()->SetAnchoredPosition(p); }

void ScrollRectTable::Awake() {
  RectTransform* c = Content();
  // Layout measures from the content's top-left corner, so the pivot and both anchors are forced
  // there whatever the scene set.
  c->anchorMin = c->anchorMax = c->pivot = Vec2{0, 1};
  HookListener();
  viewChanged_ = true;
  parentSeen_ = node()->parent();
  Refresh();
}

void ScrollRectTable::Start() {
  if (viewChanged_) Refresh();
}

void ScrollRectTable::OnDestroy() {
  UnhookListener();
  UnhookScrollbar();
  onRender = onRelease = nullptr;
  onDragFront = onDragBack = onEndDragFront = onEndDragBack = nullptr;
}

void ScrollRectTable::HookListener() {
  ScrollRect* sr = View();
  // Returning when the same node is already hooked keeps the drag delegates from being added
  // twice.
  if (!sr || listenerNode_.Get() == sr->node()) return;
  UnhookListener();
  LumoEventListener* l = LumoEventListener::Get(sr->node());
  using Fn = engine::Delegate<void(engine::Node*, std::shared_ptr<engine::ui::PointerEventData>)>;
  l->onDragBegin.Add(Fn::Bind<&ScrollRectTable::OnBeginDrag>(this));
  l->onDrag.Add(Fn::Bind<&ScrollRectTable::OnDrag>(this));
  l->onDragEnd.Add(Fn::Bind<&ScrollRectTable::OnEndDrag>(this));
  listenerNode_ = sr->node();
}

void ScrollRectTable::UnhookListener() {
  engine::Node* n = listenerNode_.Get();
  // The handle is cleared before the early return, so a listener that has gone leaves no stale
  // record behind.
  listenerNode_ = nullptr;
  LumoEventListener* l = n ? n->GetComponent<LumoEventListener>() : nullptr;
  if (!l) return;
  using Fn = engine::Delegate<void(engine::Node*, std::shared_ptr<engine::ui::PointerEventData>)>;
  l->onDragBegin.Remove(Fn::Bind<&ScrollRectTable::OnBeginDrag>(this));
  l->onDrag.Remove(Fn::Bind<&ScrollRectTable::OnDrag>(this));
  l->onDragEnd.Remove(Fn::Bind<&ScrollRectTable::OnEndDrag>(this));
}

void ScrollRectTable::HookScrollbar() {
  // The bar hooked before may differ from the one now in the public field; hookedBar_ remembers
  // which one to remove the delegate from.
  UnhookScrollbar();
  if (engine::ui::Scrollbar* bar = scrollbar.Get()) {
    bar->onValueChanged.Add(engine::Delegate<void(float)>::Bind<&ScrollRectTable::SetValue>(this));
    hookedBar_ = bar;
  }
}

void ScrollRectTable::UnhookScrollbar() {
  if (engine::ui::Scrollbar* bar = hookedBar_.Get())
    bar->onValueChanged.Remove(engine::Delegate<void(float)>::Bind<&ScrollRectTable::SetValue>(this));
  hookedBar_ = nullptr;
}

void ScrollRectTable::Refresh() {
  // The corner's signs: x grows to the right of the first entry for a left
  // corner (a = -1), y downward from a top corner (b = 1).
  const bool right = m_Corner == Corner::RightTop || m_Corner == Corner::RightBottom;
  const bool bottom = m_Corner == Corner::LeftBottom || m_Corner == Corner::RightBottom;
  const float a = right ? 1.0f : -1.0f, b = bottom ? -1.0f : 1.0f;
  // For a left-top corner on the vertical axis, a = -1 and b = 1 give layout (1, 0) and shift (0,
  // -1): items run right and lines step down.
  if (m_Axis == Axis::Vertical) {
    layout_ = {-a, 0};
    shift_ = {0, -b};
  } else {
    layout_ = {0, -b};
    shift_ = {-a, 0};
  }
  // Anchors are in viewport sizes from its centre, so left-top is (-0.5, 0.5). m_Anchor moves the
  // focus along the scroll axis: 0 is the leading edge, 0.5 the middle, 1 the trailing edge.
  anchor_ = {a / 2, b / 2};
  baseAnchor_ = focusAnchor_ = anchor_ + shift_ * m_Anchor;

  m_Unit = std::max(m_Unit, 1);
  const int n = count();
  // Both indices name the first item of a line. With 10 entries and a unit of 3, maxIndex_ is 9,
  // and an index of 7 becomes 6.
  index = m_Unit * (index / m_Unit);
  maxIndex_ = n > 0 ? m_Unit * ((n - 1) / m_Unit) : 0;
  index = std::clamp(index, 0, maxIndex_);
  m_Elastic = std::clamp(m_Elastic, 0.0f, 0.5f);
  m_Align = std::clamp(m_Align, 0.0f, 1.0f);
  bFited = false;

  if (viewChanged_) {
    RectTransform* parent = Content()->parentRect();
    viewRect_ = parent ? parent->rect() : engine::Rect{};
    Content()->sizeDelta = ViewSize() * kContentSpan;
    viewChanged_ = false;
  }
  // Everything goes back to the pool first, so Render calls the render callback again for each
  // item it shows.
  Clear();
  Render();
  if (ScrollRect* sr = View()) sr->StopMovement();
  HookScrollbar();
}

void ScrollRectTable::OnScreenChanged() {
  viewChanged_ = true;
  Refresh();
  // Render leaves out Resize during a drag, so a new viewport size is applied here in any case.
  Resize();
}

void ScrollRectTable::SetData(int count) {
  // Clear comes before the data changes because the release callback is handed the old entry of
  // each item.
  Clear();
  entries_.clear();
  data_.SetData(std::max(count, 0));
  Refresh();
  Clamp();
}

void ScrollRectTable::SetData(std::vector<std::any> entries) {
  Clear();
  entries_ = std::move(entries);
  data_.SetData(&entries_);
  Refresh();
  Clamp();
}

std::any ScrollRectTable::Entry(int item) const {
  return item >= 0 && item < count() ? data_.Item(item) : std::any{};
}

void ScrollRectTable::Stop(bool force) {
  // A call without force also makes the content movable again.
  bMovable_ = !force;
  if (ScrollRect* sr = View()) sr->StopMovement();
}

// ---- the pool ----

void ScrollRectTable::Push(RectTransform* copy) {
  // A parked copy stays active for now. The last aliveCount_ elements of the pool are the active
  // ones, so a copy reused in the same burst of scrolling is not switched off and on.
  ++aliveCount_;
  const Vec3 p = copy->node()->localPosition();
  copy->node()->SetLocalPosition({FARAWAY.x, FARAWAY.y, p.z});
  pool_.emplace_back(copy);
}

RectTransform* ScrollRectTable::Pop() {
  while (!pool_.empty()) {
    RectTransform* copy = pool_.back().Get();
    pool_.pop_back();
    const bool stillActive = aliveCount_ > 0;
    // The count drops even when the handle turns out dead, since the slot has left the pool. With
    // five parked and two active, two pops return active copies and the third has to activate its
    // own.
    if (stillActive) --aliveCount_;
    if (!copy) continue;  // destroyed by its owner: forget it
    if (!stillActive) copy->node()->SetActive(true);
    return copy;
  }
  // The limit counts copies ever made, not those in view. The template is snapshotted again only
  // when m_Item refers to another node.
  if (copies_ >= maxRenderNumber || !m_Item) return nullptr;
  if (copiedItem_.Get() != m_Item.Get() || !copyOf_) {
    copyOf_ = SnapshotTemplate(*m_Item.Get());
    copiedItem_ = m_Item;
  }
  engine::Node* n = copyOf_ ? engine::Instantiate(*copyOf_, node()) : nullptr;
  if (!n) return nullptr;
  RectTransform* rt = engine::ui::EnsureRectTransform(n);
  rt->anchorMin = rt->anchorMax = Vec2{0, 1};
  rt->SetAnchoredPosition({});  // at the content's top-left; Render places it from there
  n->SetLocalScale({1, 1, 1});
  n->SetLocalRotation({});
  n->SetActive(true);
  ++copies_;
  return rt;
}

void ScrollRectTable::Release(int item, RectTransform* copy) {
  // The callback runs before Push, while the copy is still at its place in the list.
  if (onRelease) onRelease(item, copy, Entry(item));
  Push(copy);
}

void ScrollRectTable::Clear() {
  // Items whose copy was destroyed elsewhere are dropped without a release callback.
  for (auto& [item, handle] : renders_)
    if (RectTransform* copy = handle.Get()) Release(item, copy);
  renders_.clear();
  indexDict_.clear();
}

// ---- laying out ----

void ScrollRectTable::Render() {
  const int n = count();
  const Vec2 pos = ContentPosition();
  // Which way the content went since the last render decides which pass runs
  // first: the one behind the movement releases the lines that left, so the
  // pass ahead of it finds their copies in the pool.
  const Vec2 moved = pos - Flat(lastMovePos_);
  // In a top-down list, content moving up by 30 gives 30 * -1, which is negative, so the backward
  // pass runs first and frees the lines above.
  const int first = (moved.x * shift_.x > 0 || moved.y * shift_.y > 0) ? 1 : -1;
  lastMovePos_ = {pos.x, pos.y, node()->localPosition().z};

  const Vec2 wh = ViewSize();
  const Vec2 c{-pos.x + wh.x / 2, -pos.y - wh.y / 2};  // the viewport's centre, in the content
  // These start values make the first visible line replace both. If no line is visible, endIndex
  // stays below startIndex and the scrollbar part shows a whole bar.
  startIndex = static_cast<float>(maxIndex_ + 1);
  endIndex = -1;
  const Vec2 focus = c + Mul(wh, focusAnchor_);
  const Vec2 p1 = c + Mul(wh, anchor_), p2 = c - Mul(wh, anchor_);
  const float unit = static_cast<float>(m_Unit);

  std::vector<Member>& line = line_;  // kept between renders: a scrolling frame allocates no list
  for (const int d : {first, -first}) {
    const int step = d * m_Unit;
    // v reverses only the scroll axis. For shift (0, -1) the backward pass has v = (1, -1) and dir
    // = (0, 1), so one loop body serves both directions.
    const Vec2 v{shift_.x == 0 ? 1.0f : static_cast<float>(d), shift_.y == 0 ? 1.0f : static_cast<float>(d)};
    const Vec2 dir = Mul(shift_, v);
    // The backward pass starts each line at its trailing side, so the leading side lies one
    // thickness further on; edge selects that side, and the alignment share is mirrored for the
    // same reason.
    const float edge = d < 1 ? 1.0f : 0.0f;
    const float align = d < 1 ? 1 - m_Align : m_Align;
    const Vec2 nearCorner = c + Mul(Mul(wh, anchor_), v), farCorner = c - Mul(Mul(wh, anchor_), v);
    // The forward pass begins with the focus line and the backward pass with the line before it.
    // If the focus line has a copy, basePos_ is its exact leading side; otherwise the start is
    // rebuilt from the stored offset to the focus.
    int key = index + (d < 1 ? step : 0);
    Vec2 lineStart = renders_.contains(index) ? basePos_ : focus + Mul(baseOffset_, shift_);
    while (key >= 0 && key < n) {
      line.clear();
      Vec2 p = lineStart;
      float thickX = 0, thickY = 0;
      for (int k = key; k < std::min(key + m_Unit, n); ++k) {
        RectTransform* copy = nullptr;
        bool made = false;
        if (auto it = renders_.find(k); it != renders_.end()) copy = it->second.Get();
        // New copies are made only for lines starting at or before the far edge; lines that
        // already have copies are visited beyond it so they can be released.
        if (!copy && Along(lineStart, dir) <= Along(farCorner, dir) &&
            static_cast<int>(renders_.size()) < maxRenderNumber && (copy = Pop())) {
          made = true;
          renders_[k] = copy;
          if (onRender) onRender(k, copy, Entry(k));
        }
        if (!copy) continue;
        // The size is read after the render callback because the callback may resize its copy.
        const Vec2 size = copy->size() + m_Spacing;
        // p is the item's corner on the starting side. For a left-top corner, a 100 x 40 item at
        // (0, -50) gets its centre at (50, -70). Spacing is part of the size, so half of it falls
        // on each side.
        if (made) PlaceCentre(copy, p - Mul(Mul(size, anchor_), v));
        p = p + Mul(size, layout_);
        thickX = std::max(thickX, size.x);
        thickY = std::max(thickY, size.y);
        line.push_back({k, copy, size, made});
      }
      if (line.empty()) break;
      const Vec2 thick{thickX, thickY};
      if (Along(Mul(thick, Abs(shift_)), {1, 1}) <= 0) {
        // A line of no thickness would never advance: its copies go back and
        // nothing past it is laid out.
        if (!warnedNoSize_)
          LogUtils::LogError("ScrollRectTable {0}: item {1} has no size along the scroll axis ({2} x {3} with the "
                             "spacing); the lines from it on are not laid out",
                             node()->name(), key, line.front().size.x, line.front().size.y);
        warnedNoSize_ = true;
        for (const Member& m : line) {
          renders_.erase(m.item);
          Release(m.item, m.copy);
        }
        break;
      }
      const Vec2 length = p - lineStart;
      const Vec2 across = Mul(Mul(thick, shift_), v);  // from the line's start to its far side
      const Vec2 lineEnd = lineStart + length + across;
      // A line that ends before the focus passes the focus on to the next line in this direction;
      // one that contains it becomes the focus line, the lower index winning.
      if (Along(lineEnd, dir) < Along(focus, dir)) {
        index = std::clamp(key + step, 0, maxIndex_);
      } else if (Along(lineStart, dir) <= Along(focus, dir)) {
        index = std::min(index, key);
      }
      if (key == index) {
        // basePos_ is the line's leading side in either pass. If a line of 3 items from key 6 is
        // 120 thick and starts 30 before the focus, baseIndex is 6 + 0.25 * 3 = 6.75. The cap of
        // unit - EPSILON keeps the fraction inside its own line.
        basePos_ = lineStart + across * edge;
        baseOffset_ = Mul(basePos_ - focus, shift_);
        baseIndex = static_cast<float>(key) +
                    std::clamp(MaxRatio(Vec2{} - baseOffset_, thick) * unit, 0.0f, unit - EPSILON);
      }
      // A line touching an edge stays: the focus line may end right on the leading edge.
      const bool released =
          Along(lineEnd, dir) < Along(nearCorner, dir) || Along(lineStart, dir) > Along(farCorner, dir);
      // Lines that only touch an edge are kept but show nothing of themselves.
      const bool visible =
          Along(lineEnd, dir) > Along(nearCorner, dir) && Along(lineStart, dir) < Along(farCorner, dir);
      bool allMade = true;
      for (const Member& m : line) allMade = allMade && m.made;
      if (visible) {
        if (static_cast<float>(key) <= startIndex) {
          beginPos_ = lineStart + across * edge;
          startIndex = static_cast<float>(key) +
                       std::clamp(MaxRatio(Mul(p1 - beginPos_, shift_), thick) * unit, 0.0f, unit - EPSILON);
        }
        if (static_cast<float>(key) >= endIndex) {
          endPos_ = lineStart + across * (1 - edge);
          endIndex = static_cast<float>(key) +
                     std::clamp((1 - MaxRatio(Mul(endPos_ - p2, shift_), thick)) * unit, 0.0f, unit - EPSILON);
        }
      }
      // Only the cross axis is affected: two items of 150 in a viewport 400 wide both move 50
      // inward.
      const Vec2 centring = m_Center ? Vec2{(wh.x * layout_.x - length.x) / 2, (wh.y * layout_.y - length.y) / 2}
                                     : Vec2{};
      for (const Member& m : line) {
        if (released) {
          indexDict_.erase(key);
          renders_.erase(m.item);
          Release(m.item, m.copy);
          continue;
        }
        // Copies placed earlier already sit where their line put them.
        if (m.made) {
          // An item of 60 in a line of 100 with m_Align 0.5 moves 20 along the scroll axis.
          const Vec2 offset = centring + Mul(Mul(thick - m.size, shift_), v) * align;
          if (!(offset == Vec2{})) MoveBy(m.copy, offset);
        }
        // The thickest item represents its line, so Shift can measure the whole line from one
        // copy.
        if (Mul(m.size, Abs(shift_)) == Mul(thick, Abs(shift_))) indexDict_[key] = m.copy;
      }
      // A line freshly made that already reaches past the far edge is the last one needed.
      if (visible && allMade && Along(lineEnd, dir) > Along(farCorner, dir)) break;
      lineStart = lineStart + across;
      key += step;
    }
  }

  atFront_ = startIndex < unit || renders_.contains(0);
  atBack_ = startIndex >= static_cast<float>(maxIndex_) || renders_.contains(maxIndex_);
  if (atFront_ && atBack_) {
    // Gaps between the ends of the list and the viewport's edges.
    const float u = (beginPos_.x - p1.x) * shift_.x, v = (beginPos_.y - p1.y) * shift_.y;
    const float w = (p2.y - endPos_.y) * shift_.y, back = (p2.x - endPos_.x) * shift_.x;
    if (u + v + w + back >= 0) {  // everything fits
      // The back end is moved out by the whole gap: a list of 200 in a viewport of 600 ends 400
      // further on. bFited then stays set until the next Refresh.
      endPos_ = endPos_ + Vec2{shift_.x * (u + back), shift_.y * (v + w)};
      bFited = true;
      if (auto it = indexDict_.find(0); it != indexDict_.end())
        if (RectTransform* line0 = it->second.Get()) {
          const Vec2 s = line0->size();
          endPos_ = endPos_ - Vec2{std::max(wh.x * m_Elastic - s.x, 0.0f) * shift_.x,
                                   std::max(wh.y * m_Elastic - s.y, 0.0f) * shift_.y};
        }
    }
    atBoth_ = u >= 0 && v >= 0 && w >= 0 && back >= 0;
    // With both ends laid out but more hidden before the front than past the back, the back counts
    // as the nearer end, and Resize and OnScroll follow it instead.
    if ((u < back && back < -u) || (v < w && w < -v)) atFront_ = false;
  } else {
    atBoth_ = false;
  }

  // While the pointer drags, the content is not shifted under it; OnEndDrag does the postponed
  // Resize.
  if (!dragging || moving) Resize();

  const float total = static_cast<float>(maxIndex_ + m_Unit) - EPSILON, seen = endIndex - startIndex;
  float size = 1, value = 1;
  if (seen < total && n > 0 && seen >= 0) {  // nothing in view (no line laid out): a whole bar
    size = seen / total;
    // For a top-down list the signs add to -1, so the front shows as 1 and the back as 0. With a
    // total of 20, 5 in view and startIndex 3, the value is (0.2 - 0.5) * -1 + 0.5 = 0.8.
    value = (startIndex / (total - seen) - 0.5f) * (shift_.x + shift_.y) + 0.5f;
  }
  scrollbarValue = value;
  if (engine::ui::Scrollbar* bar = scrollbar.Get()) {
    bar->size = std::clamp(size, 0.0f, 1.0f);
    // Setting it without a notice keeps this update from coming back through SetValue.
    bar->SetValueWithoutNotify(value);
  }
}

void ScrollRectTable::Resize() {
  if (renders_.empty()) return;  // nothing laid out: no line to keep in place
  const Vec2 wh = ViewSize();
  const Vec2 cs = Content()->size();
  const Vec2 last = Flat(lastMovePos_);
  const Vec2 s = Abs(shift_);
  Vec2 fix;
  if (atFront_) {
    // fix is the distance from the content's own edge to the first line. For a left-top corner it
    // is beginPos_ itself: at y = -300 the content goes down 300, the copies go up 300 inside it,
    // and nothing moves on screen.
    fix = beginPos_ + Vec2{(-0.5f - anchor_.x) * cs.x, (0.5f - anchor_.y) * cs.y};
  } else if (atBack_) {
    const float sx = shift_.x == 0 ? 1.0f : -1.0f, sy = shift_.y == 0 ? 1.0f : -1.0f;
    fix = endPos_ + Vec2{cs.x * (-0.5f - anchor_.x * sx), cs.y * (0.5f - anchor_.y * sy)};
  } else if (last.x * s.x < -kBandHigh * wh.x * s.x || last.y * s.y > kBandHigh * wh.y * s.y ||
             last.x * s.x > -kBandLow * wh.x * s.x || last.y * s.y < kBandLow * wh.y * s.y) {
    // With a viewport 600 high the band is 3000 to 9000, so a content position of 9030 is moved by
    // -3030 to 6000.
    fix = Vec2{(-kBandMiddle * wh.x - last.x) * s.x, (kBandMiddle * wh.y - last.y) * s.y};
  }
  // Across the lines the content keeps the corner's edge on the viewport's.
  if (m_Axis == Axis::Vertical) fix.x = (-0.5f - anchor_.x) * (cs.x - wh.x) - last.x;
  else fix.y = (0.5f - anchor_.y) * (cs.y - wh.y) - last.y;
  if (fix == Vec2{}) return;
  // The content, the last position and each stored point in content space must shift together, or
  // the next Render would read this as scrolling or start lines from old places. baseOffset_ is
  // relative to the focus and needs no change.
  SetContentPosition(ContentPosition() + fix);
  lastMovePos_ = lastMovePos_ + Vec3{fix.x, fix.y, 0};
  beginPos_ = beginPos_ - fix;
  endPos_ = endPos_ - fix;
  basePos_ = basePos_ - fix;
  for (auto& [item, handle] : renders_)
    if (RectTransform* copy = handle.Get()) MoveBy(copy, Vec2{} - fix);
}

void ScrollRectTable::OnScroll() {
  // Cleared on each movement, so the end notice comes only if the last movement handled still
  // pulled past the limit.
  bEndDragFront_ = bEndDragBack_ = false;
  if (!atFront_ && !atBack_) return;
  const Vec2 wh = ViewSize();
  const Vec2 pos = ContentPosition();
  const Vec2 c{-pos.x + wh.x / 2, -pos.y - wh.y / 2};
  const Vec2 p1 = c + Mul(wh, anchor_), p2 = c - Mul(wh, anchor_);
  const Vec2 limit = wh * m_Elastic;
  Vec2 correction;
  bool over = false;
  if (atFront_) {
    // d is the empty space beyond the elastic limit. A viewport of 600 with m_Elastic 0.2 allows
    // 120, so a gap of 150 moves the content back by 30.
    const Vec2 d = Mul(beginPos_ - p1, shift_) - limit;
    if (d.x > 0 || d.y > 0) {
      over = true;
      correction = Vec2{} - Mul(Vec2{std::max(d.x, 0.0f), std::max(d.y, 0.0f)}, shift_);
      if (dragging) {
        if (!bDragFront_ && onDragFront) onDragFront();
        bDragFront_ = bEndDragFront_ = true;
      }
    }
  } else {
    const Vec2 d = Mul(p2 - endPos_, shift_) - limit;
    if (d.x > 0 || d.y > 0) {
      over = true;
      correction = Mul(Vec2{std::max(d.x, 0.0f), std::max(d.y, 0.0f)}, shift_);
      if (dragging) {
        if (!bDragBack_ && onDragBack) onDragBack();
        bDragBack_ = bEndDragBack_ = true;
      }
    }
  }
  if (renders_.empty()) {
    baseOffset_ = {};
    return;
  }
  if (atFront_ && atBack_ && m_Fixed) {
    // With m_Fixed and both ends showing, the content returns to where the last render left it, so
    // a short list does not scroll.
    SetContentPosition(Flat(lastMovePos_));
  } else if (over) {
    SetContentPosition(pos + correction);
  }
}

// ---- jumping and settling ----

void ScrollRectTable::Shift(int key, float fraction) {
  RectTransform* item = nullptr;
  if (auto it = indexDict_.find(key); it != indexDict_.end()) item = it->second.Get();
  if (!item)
    if (auto it = renders_.find(key); it != renders_.end()) item = it->second.Get();
  if (!item) return;
  const float f = 2 * fraction - 1;
  const Vec2 centre = CentreOf(item), size = item->size(), wh = ViewSize(), s = Abs(shift_);
  const Vec2 last = Flat(lastMovePos_);
  const Vec2 pos{last.x + s.x * (s.x * (anchor_.x * f * (size.x + m_Spacing.x)) - centre.x +
                                 wh.x * (focusAnchor_.x + 0.5f) - last.x),
                 last.y + s.y * (s.y * (anchor_.y * f * (size.y + m_Spacing.y)) - centre.y +
                                 wh.y * (focusAnchor_.y - 0.5f) - last.y)};
  SetContentPosition(pos);
  Render();
}

void ScrollRectTable::NearIndex(float t) {
  NearIndex(t, baseIndex, 0);
  Clamp();
}

void ScrollRectTable::NearIndex(float t, float last, float delta) {
  const float unit = static_cast<float>(m_Unit);
  t = std::clamp(t, 0.0f, static_cast<float>(maxIndex_ + m_Unit) - EPSILON);
  const int key = m_Unit * static_cast<int>(std::floor(t / unit));
  if (!renders_.contains(key)) {
    // The walk costs one render per line, so a distant target is rebuilt at once by SetIndex. With
    // 10 items shown and a unit of 1, more than 12 items away counts as distant.
    if (std::abs(index - key) > static_cast<int>(renders_.size()) + 2 * m_Unit) {
      SetIndex(t + delta);
      return;
    }
    // Near: walk line by line, letting each render bring in the next line.
    if (last < t) {
      // A fraction just above 1 puts the focus barely past line k, which makes Render lay out the
      // next one; -EPSILON does the same backwards.
      for (int k = index; k < key; k += m_Unit)
        if (!renders_.contains(k + m_Unit)) Shift(k, 1 + EPSILON);
    } else {
      for (int k = index; k > key; k -= m_Unit)
        if (!renders_.contains(k - m_Unit)) Shift(k, -EPSILON);
    }
  }
  Shift(key, (t - static_cast<float>(key)) / unit + delta);
}

void ScrollRectTable::SetIndex(float t) {
  const float unit = static_cast<float>(m_Unit);
  t = std::clamp(t, 0.0f, static_cast<float>(maxIndex_ + m_Unit) - EPSILON);
  const int key = m_Unit * static_cast<int>(std::floor(t / unit));
  index = key;
  const float f = (t - static_cast<float>(key)) / unit;
  // The focus line starts just before the focus, or, for the first line
  // without an anchor, just after the leading edge.
  baseOffset_ = key != 0 || m_Anchor != 0 ? Vec2{-1, -1} : Vec2{0.1f, 0.1f};
  // Clearing first leaves the focus line without a copy, so Render takes its start from the offset
  // set above and not from the old basePos_.
  Clear();
  Render();
  if (ScrollRect* sr = View()) sr->StopMovement();
  // Also for a whole line: the rebuild leaves it a pixel off the focus.
  Shift(index, f);
  Clamp();
}

bool ScrollRectTable::Clamp() {
  // A pointer drag is not fought unless the whole list fits.
  if (dragging && !moving && !bFited) return false;
  if (clamping_) return false;
  const float end = static_cast<float>(maxIndex_ + m_Unit) - EPSILON;
  auto go = [&](Vec2 focus, float target, float last) {
    clamping_ = true;
    // The focus is lent to the edge being settled, so NearIndex aligns the end with that edge.
    // After it is restored, Render works out index and baseIndex for the usual focus again.
    focusAnchor_ = focus;
    NearIndex(target, last, 0);
    focusAnchor_ = baseAnchor_;
    Render();
    clamping_ = false;
    return true;
  };
  // startIndex is exactly 0 once the first line starts on or after the leading edge, because its
  // fraction is clamped there. The back end shows as the capped maximum, 9.999 for ten single
  // items.
  if (startIndex == 0 || bFited) return go(anchor_, 0, startIndex);
  if (std::fabs(endIndex - end) < EPSILON / 2) return go(Vec2{} - anchor_, end, endIndex);
  return false;
}

void ScrollRectTable::SetValue(float value) {
  if (moving) return;
  const float total = static_cast<float>(maxIndex_ + m_Unit) - EPSILON;
  // The share in view depends on the thickness of the lines shown, which changes with each move,
  // so the target is recomputed up to five times until the bar's value agrees.
  for (int pass = 0; pass < 5 && std::fabs(scrollbarValue - value) > EPSILON; ++pass) {
    const float seen = endIndex - startIndex;
    if (!(seen < total && count() > 0)) break;
    focusAnchor_ = anchor_;
    // Inverse of the value formula in Render: with a total of 20, 5 in view and value 0.8, the
    // target is 15 * 0.2 = 3.
    NearIndex((total - seen) * ((value - 0.5f) * (shift_.x + shift_.y) + 0.5f), startIndex, 0);
    focusAnchor_ = baseAnchor_;
    Render();
    Clamp();
  }
}

// ---- per frame and dragging ----

void ScrollRectTable::LateUpdate() {
  if (node()->parent() != parentSeen_) {
    parentSeen_ = node()->parent();
    viewChanged_ = true;
    HookListener();
    Refresh();
  }
  const Vec2 pos = ContentPosition();
  // Movements of a pixel or less add up, since lastMovePos_ changes only when a render or Resize
  // handles them.
  if (std::fabs(pos.x - lastMovePos_.x) > 1 || std::fabs(pos.y - lastMovePos_.y) > 1 || renderFlag_) {
    OnScroll();
    Render();
    renderFlag_ = false;
    return;
  }
  // Copies parked since the last quiet frame are the top of the pool and
  // still active; now nothing moves, they are switched off.
  for (int k = 0; k < aliveCount_ && k < static_cast<int>(pool_.size()); ++k)
    if (RectTransform* copy = pool_[pool_.size() - 1 - static_cast<size_t>(k)].Get()) copy->node()->SetActive(false);
  aliveCount_ = 0;
}

void ScrollRectTable::OnBeginDrag(engine::Node*, std::shared_ptr<engine::ui::PointerEventData>) {
  dragging = true;
  bDragFront_ = bDragBack_ = bEndDragFront_ = bEndDragBack_ = false;
}

void ScrollRectTable::OnDrag(engine::Node*, std::shared_ptr<engine::ui::PointerEventData>) { dragging = true; }

void ScrollRectTable::OnEndDrag(engine::Node*, std::shared_ptr<engine::ui::PointerEventData>) {
  dragging = false;
  // Forces one more pass in LateUpdate even if the content stays still after the release.
  renderFlag_ = true;
  if (bEndDragFront_) {
    bEndDragFront_ = false;
    if (onEndDragFront) onEndDragFront();
  }
  if (bEndDragBack_) {
    bEndDragBack_ = false;
    if (onEndDragBack) onEndDragBack();
  }
  if (bFited) {
    if (ScrollRect* sr = View()) sr->StopMovement();
    if (startIndex > 0) Clamp();
  }
  Resize();
}
