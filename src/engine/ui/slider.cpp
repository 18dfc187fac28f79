/*
 * Turns pointer positions into slider and scrollbar values, and values into anchors of the fill
 * and handle. A press or drag is mapped into the track's local space, becomes a fraction of its
 * length, and goes through Set, which limits it, moves the visuals and then tells the handlers.
 * The track is the parent of the handle, or for a slider without one the parent of the fill. Both
 * controls call the Selectable methods they override first, so pressing and tinting work as in
 * other controls.
 */
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "engine/node.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_geometry.h"

namespace engine::ui {

// Uses the nearest enabled canvas, starting at the rectangle's own node. Without a rectangle or
// canvas it returns false and leaves local untouched. A point outside the rectangle still gives
// true, so drags that leave the track go on working and callers clamp.
bool ScreenPointToLocalPointInRectangle(RectTransform* rect, Vec2 screen, Vec2& local) {
  if (!rect) return false;
  Canvas* canvas = nullptr;
  for (Node* n = rect->node(); n && !canvas; n = n->parent())
    if (auto* c = n->GetComponent<Canvas>(); c && c->enabled()) canvas = c;
  if (!canvas) return false;
  const Vec3 world = canvas->ScreenToWorld(screen);
  const Vec3 p = AffineInverse(rect->localToWorld()).MultiplyPoint3x4(world);
  local = {p.x, p.y};
  return true;
}

namespace {
bool Horizontal(SlideDirection d) { return d == SlideDirection::LeftToRight || d == SlideDirection::RightToLeft; }
// Local x grows to the right and y upwards, so these two directions run against their axis and
// fractions must be mirrored.
bool Reversed(SlideDirection d) { return d == SlideDirection::RightToLeft || d == SlideDirection::TopToBottom; }

// Places `rt` along the axis between fractions a and b of its parent.
void SetAxisAnchors(RectTransform* rt, bool horizontal, float a, float b) {
  // Starts from the present anchors so that the other axis keeps its own.
  Vec2 min = rt->anchorMin, max = rt->anchorMax;
  (horizontal ? min.x : min.y) = a;
  (horizontal ? max.x : max.y) = b;
  rt->anchorMin = min;
  rt->anchorMax = max;
}
}  // namespace

// Gives 0 for an empty range instead of dividing by zero. Swapped limits work too: with 10 to 0, a
// value of 10 gives 0 and 0 gives 1.
float Slider::normalizedValue() const {
  if (std::fabs(maxValue - minValue) < 1e-9f) return 0;
  return std::clamp((value_ - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::Awake() {
  Selectable::Awake();
  value_ = initialValue;
}

void Slider::OnEnable() {
  Selectable::OnEnable();
  // Brings the value within limits that may have been changed since, without telling the handlers.
  Set(value_, false);
  UpdateVisuals();
}

void Slider::Set(float v, bool notify) {
  // std::clamp needs its bounds in order, and minValue may be the larger one.
  const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = std::clamp(v, lo, hi);
  if (wholeNumbers) v = std::round(v);
  const bool changed = v != value_;
  value_ = v;
  // Awake reads initialValue, so a value set before waking is kept.
  initialValue = v;
  // Redrawn even when the value is unchanged, since the limits or the direction may have moved.
  UpdateVisuals();
  if (changed && notify) onValueChanged.Invoke(v);
}

// At 0.25 from left to right the fill spans 0 to 0.25 and the handle sits at 0.25; from right to
// left the fill spans 0.75 to 1 and the handle sits at 0.75.
void Slider::UpdateVisuals() {
  const float n = normalizedValue();
  const bool h = Horizontal(direction), rev = Reversed(direction);
  if (RectTransform* fill = fillRect.Get()) {
    if (rev) SetAxisAnchors(fill, h, 1 - n, 1);
    else SetAxisAnchors(fill, h, 0, n);
  }
  if (RectTransform* handle = handleRect.Get()) {
    const float at = rev ? 1 - n : n;
    SetAxisAnchors(handle, h, at, at);
  }
}

void Slider::UpdateDrag(const PointerEventData& e) {
  RectTransform* track = nullptr;
  if (RectTransform* h = handleRect.Get()) track = h->parentRect();
  if (!track)
    if (RectTransform* f = fillRect.Get()) track = f->parentRect();
  if (!track) return;
  Vec2 local;
  if (!ScreenPointToLocalPointInRectangle(track, e.position, local)) return;
  const Rect r = track->rect();
  const bool h = Horizontal(direction);
  const float len = h ? r.width : r.height;
  // A track without length has no fraction to offer, so the value stays.
  if (len <= 0) return;
  // On a track 200 wide with r.x at -100, a local x of -50 gives 0.25, or 0.75 once reversed.
  float n = std::clamp(((h ? local.x - r.x : local.y - r.y)) / len, 0.0f, 1.0f);
  if (Reversed(direction)) n = 1 - n;
  SetNormalizedValue(n);
}

void Slider::OnPointerDown(PointerEventData& e) {
  Selectable::OnPointerDown(e);
  if (e.button == PointerButton::Left && IsInteractable()) UpdateDrag(e);
}

void Slider::OnDrag(PointerEventData& e) {
  if (e.button == PointerButton::Left && IsInteractable()) UpdateDrag(e);
}

void Scrollbar::Awake() {
  Selectable::Awake();
  value_ = initialValue;
}

void Scrollbar::OnEnable() {
  Selectable::OnEnable();
  UpdateVisuals();
}

void Scrollbar::LateUpdate() {
  Selectable::LateUpdate();
  // size is a plain public field, so a change to it is noticed here by comparison.
  if (size != shownSize_) UpdateVisuals();
}

void Scrollbar::Set(float v, bool notify) {
  v = std::clamp(v, 0.0f, 1.0f);
  // Snaps to evenly spaced stops that include both ends: with 5 steps, 0.6 becomes round(2.4) / 4
  // = 0.5.
  if (numberOfSteps > 1) v = std::round(v * static_cast<float>(numberOfSteps - 1)) / static_cast<float>(numberOfSteps - 1);
  const bool changed = v != value_;
  value_ = v;
  initialValue = v;
  UpdateVisuals();
  if (changed && notify) onValueChanged.Invoke(v);
}

void Scrollbar::UpdateVisuals() {
  RectTransform* handle = handleRect.Get();
  // Recorded before the handle check, so a bar without a handle does not come back here each
  // frame.
  shownSize_ = size;
  if (!handle) return;
  const float s = std::clamp(size, 0.0f, 1.0f);
  // The handle travels over what its own size leaves free. Value 0.5 with size 0.2 starts at 0.4
  // and spans 0.4 to 0.6, so at value 1 it ends exactly at the track's end.
  const float start = value_ * (1 - s);
  const bool h = Horizontal(direction);
  if (Reversed(direction)) SetAxisAnchors(handle, h, 1 - start - s, 1 - start);
  else SetAxisAnchors(handle, h, start, start + s);
}

void Scrollbar::UpdateDrag(const PointerEventData& e) {
  RectTransform* handle = handleRect.Get();
  RectTransform* track = handle ? handle->parentRect() : nullptr;
  if (!track) return;
  Vec2 local;
  if (!ScreenPointToLocalPointInRectangle(track, e.position, local)) return;
  const Rect r = track->rect();
  const bool h = Horizontal(direction);
  const float s = std::clamp(size, 0.0f, 1.0f);
  // The length the handle's near edge can travel; a handle that fills the track leaves 0, and the
  // value stays.
  const float len = (h ? r.width : r.height) * (1 - s);
  if (len <= 0) return;
  // The handle keeps the point where it was grabbed under the pointer.
  const float handleCorner = (h ? local.x - offset_.x - r.x : local.y - offset_.y - r.y) - (h ? r.width : r.height) * s * 0.5f;
  // On a 200 wide track with size 0.2 and no grab offset, a pointer 100 from the start puts the
  // near edge at 80 of 160, which is 0.5.
  float v = std::clamp(handleCorner / len, 0.0f, 1.0f);
  if (Reversed(direction)) v = 1 - v;
  SetValue(v);
}

void Scrollbar::OnPointerDown(PointerEventData& e) {
  Selectable::OnPointerDown(e);
  // With a zero offset, a press on the track centres the handle on the pointer as far as the ends
  // allow.
  offset_ = {};
  if (e.button != PointerButton::Left || !IsInteractable()) return;
  RectTransform* handle = handleRect.Get();
  Vec2 local;
  // A press on the handle grabs it; a press on the track jumps there.
  if (handle && ScreenPointToLocalPointInRectangle(handle, e.position, local)) {
    const Rect hr = handle->rect();
    if (local.x >= hr.xMin() && local.x <= hr.xMax() && local.y >= hr.yMin() && local.y <= hr.yMax()) {
      // Measured from the handle's centre. Returning here leaves the value alone, so a grab does
      // not make the handle jump.
      offset_ = {local.x - (hr.x + hr.width * 0.5f), local.y - (hr.y + hr.height * 0.5f)};
      return;
    }
  }
  UpdateDrag(e);
}

void Scrollbar::OnBeginDrag(PointerEventData&) {}

void Scrollbar::OnDrag(PointerEventData& e) {
  if (e.button == PointerButton::Left && IsInteractable()) UpdateDrag(e);
}

}  // namespace engine::ui
