/*
 * Scrolls a content rectangle inside a view by writing the content's anchored position, from
 * drags, the wheel, scrollbars and its own motion. UpdateBounds measures both rectangles in the
 * view's space, and CalculateOffset reads those stored bounds to tell how far the content must
 * shift to cover the view again. Bounds must therefore be refreshed after a move and before the
 * next offset is computed. LateUpdate closes the frame: it runs the spring or the inertia,
 * measures the drag speed, then updates the scrollbars and tells listeners if anything moved.
 */
#include "engine/ui/scroll_rect.h"

#include <algorithm>
#include <cmath>

#include "engine/node.h"
#include "engine/player.h"
#include "engine/ui/canvas.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_geometry.h"

namespace engine::ui {
namespace {

float Get(Vec2 v, int axis) { return axis == 0 ? v.x : v.y; }
void Set(Vec2& v, int axis, float x) { (axis == 0 ? v.x : v.y) = x; }

// The damped spring of elastic edges: moves `current` toward `target` so
// that it arrives in about `smoothTime`, never overshooting.
float SmoothDamp(float current, float target, float& speed, float smoothTime, float dt) {
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * dt;
  // Approximates e to the power -x. From rest at 0 toward 100 with smoothTime 0.1 and dt 0.02, x
  // is 0.4, exp about 0.67, and the first step lands near 6.2.
  const float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (speed + omega * change) * dt;
  speed = (speed - omega * temp) * exp;
  float output = target + (change + temp) * exp;
  // True when the step reached or passed the target from either side; the value is then pinned
  // there and the speed drops to zero.
  if ((target - current > 0) == (output > target)) {
    output = target;
    speed = dt > 0 ? (output - target) / dt : 0;
  }
  return output;
}

// With no current player the step is 0, so inertia adds no movement.
float DeltaTime() {
  Player* p = Player::Current();
  return p ? p->time().unscaledDeltaTime : 0;
}

}  // namespace

RectTransform* ScrollRect::viewRect() const {
  if (RectTransform* v = viewport.Get()) return v;
  return node()->GetComponent<RectTransform>();
}

// Turns a distance past the edge into a shorter one of the same sign that approaches viewSize but
// does not reach it. For over 100 and viewSize 400: 1 - 1 / 1.1375 is about 0.121, giving about
// 48.
float ScrollRect::RubberDelta(float over, float viewSize) {
  if (viewSize <= 0) return 0;
  return (1 - 1 / (std::fabs(over) * 0.55f / viewSize + 1)) * viewSize * (over < 0 ? -1.0f : 1.0f);
}

void ScrollRect::UpdateBounds() {
  RectTransform* view = viewRect();
  RectTransform* c = content.Get();
  if (!view) return;
  const Rect vr = view->rect();
  viewBounds_ = {{vr.xMin(), vr.yMin()}, {vr.xMax(), vr.yMax()}};
  if (!c) {
    // Equal bounds make every offset zero when there is no content.
    contentBounds_ = viewBounds_;
    return;
  }
  // Content sized by a fitter may have grown since the last canvas pass.
  RunLayoutControllers(c->node());
  // The content's corners in the viewport's space.
  Vec3 corners[4];
  c->GetWorldCorners(corners);
  const Matrix4x4 toView = AffineInverse(view->localToWorld());
  // The box starts inside out, so the first corner sets both ends. Taking all four corners also
  // covers content rotated against the view.
  Vec2 mn{1e30f, 1e30f}, mx{-1e30f, -1e30f};
  for (Vec3 w : corners) {
    const Vec3 p = toView.MultiplyPoint3x4(w);
    mn = {std::min(mn.x, p.x), std::min(mn.y, p.y)};
    mx = {std::max(mx.x, p.x), std::max(mx.y, p.y)};
  }
  contentBounds_ = {mn, mx};
  // Content smaller than the view is kept at the side its pivot names.
  const Vec2 pivot = c->pivot;
  for (int axis = 0; axis < 2; ++axis) {
    // The box is widened to the view's size, so smaller content counts as filling it. Content 200
    // high in a view of 300 with pivot y 1: excess is 100, min drops by 100 and max stays, which
    // holds the content to the top.
    const float excess = Get(viewBounds_.size(), axis) - Get(contentBounds_.size(), axis);
    if (excess > 0) {
      const float p = Get(pivot, axis);
      Set(contentBounds_.min, axis, Get(contentBounds_.min, axis) - excess * p);
      Set(contentBounds_.max, axis, Get(contentBounds_.max, axis) + excess * (1 - p));
    }
  }
}

// Returns the shift that closes a gap if the content first moved by delta. Content min 20, delta
// 10, view min 0: the low side is 30 inside, so the offset is -30. Disabled axes stay 0.
Vec2 ScrollRect::CalculateOffset(Vec2 delta) const {
  Vec2 offset{};
  if (movementType == MovementType::Unrestricted) return offset;
  const bool axes[2] = {horizontal, vertical};
  for (int axis = 0; axis < 2; ++axis) {
    if (!axes[axis]) continue;
    const float mn = Get(contentBounds_.min, axis) + Get(delta, axis);
    const float mx = Get(contentBounds_.max, axis) + Get(delta, axis);
    const float vmn = Get(viewBounds_.min, axis), vmx = Get(viewBounds_.max, axis);
    // Rounding of the node's position leaves crumbs far below a pixel: no offset.
    constexpr float kEpsilon = 0.001f;
    if (mn > vmn + kEpsilon) Set(offset, axis, vmn - mn);
    else if (mx < vmx - kEpsilon) Set(offset, axis, vmx - mx);
  }
  return offset;
}

void ScrollRect::SetContentAnchoredPosition(Vec2 p) {
  RectTransform* c = content.Get();
  if (!c) return;
  const Vec2 cur = c->anchoredPosition();
  // An axis that may not scroll keeps its current position, whatever the caller computed.
  if (!horizontal) p.x = cur.x;
  if (!vertical) p.y = cur.y;
  if (!(p == cur)) {
    c->SetAnchoredPosition(p);
    // The stored bounds describe the old place until this runs.
    UpdateBounds();
  }
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& e) {
  // Stops gliding content before a drag begins.
  if (e.button == PointerButton::Left) velocity = {};
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
  if (e.button != PointerButton::Left || !isActiveAndEnabled() || !content) return;
  // The drag is measured from a fixed start, the pointer in the view's space and the content's
  // anchored position, so edge corrections do not add up from one event to the next.
  UpdateBounds();
  pointerStart_ = {};
  ScreenPointToLocalPointInRectangle(viewRect(), e.position, pointerStart_);
  contentStart_ = content->anchoredPosition();
  dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
  if (!dragging_ || e.button != PointerButton::Left || !isActiveAndEnabled() || !content) return;
  Vec2 local;
  if (!ScreenPointToLocalPointInRectangle(viewRect(), e.position, local)) return;
  UpdateBounds();
  Vec2 position = contentStart_ + (local - pointerStart_);
  // The bounds belong to the content's current position, so the offset is asked for the difference
  // to the new one.
  const Vec2 offset = CalculateOffset(position - content->anchoredPosition());
  // This puts the content exactly at the edge. Elastic movement then gives part of the way back:
  // 100 past the edge in a view of 400 has offset -100, and subtracting about -48 leaves the
  // content 48 past it.
  position = position + offset;
  if (movementType == MovementType::Elastic) {
    // Past an edge the content follows the pointer less and less.
    for (int axis = 0; axis < 2; ++axis)
      if (Get(offset, axis) != 0)
        Set(position, axis, Get(position, axis) - RubberDelta(Get(offset, axis), Get(viewBounds_.size(), axis)));
  }
  SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& e) {
  if (e.button == PointerButton::Left) dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& e) {
  if (!isActiveAndEnabled() || !content) return;
  UpdateBounds();
  Vec2 delta = e.scrollDelta;
  // Wheel up moves the content down; a lone axis takes the larger delta.
  delta.y *= -1;
  // With only vertical scrolling, a delta of (3, 1) first becomes (3, -1); x is larger, so y
  // becomes 3 and x 0.
  if (vertical && !horizontal) {
    if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
    delta.x = 0;
  }
  if (horizontal && !vertical) {
    if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
    delta.y = 0;
  }
  Vec2 position = content->anchoredPosition() + delta * scrollSensitivity;
  // Only clamped content is corrected here; elastic content may pass the edge and is pulled back
  // in LateUpdate.
  if (movementType == MovementType::Clamped) position = position + CalculateOffset(position - content->anchoredPosition());
  SetContentAnchoredPosition(position);
}

// Moves the listener when a scrollbar field was given another bar. The hooked bar is remembered
// apart from the field, so the old one can still be unhooked and repeated calls add no second
// listener.
void ScrollRect::HookScrollbars() {
  if (hookedH_.Get() != horizontalScrollbar.Get()) {
    if (Scrollbar* old = hookedH_.Get()) old->onValueChanged.Remove(Delegate<void(float)>::Bind<&ScrollRect::OnHorizontalBar>(this));
    if (Scrollbar* bar = horizontalScrollbar.Get()) bar->onValueChanged.Add(Delegate<void(float)>::Bind<&ScrollRect::OnHorizontalBar>(this));
    hookedH_ = horizontalScrollbar;
  }
  if (hookedV_.Get() != verticalScrollbar.Get()) {
    if (Scrollbar* old = hookedV_.Get()) old->onValueChanged.Remove(Delegate<void(float)>::Bind<&ScrollRect::OnVerticalBar>(this));
    if (Scrollbar* bar = verticalScrollbar.Get()) bar->onValueChanged.Add(Delegate<void(float)>::Bind<&ScrollRect::OnVerticalBar>(this));
    hookedV_ = verticalScrollbar;
  }
}

void ScrollRect::OnEnable() { HookScrollbars(); }

void ScrollRect::OnDisable() {
  if (Scrollbar* b = hookedH_.Get()) b->onValueChanged.Remove(Delegate<void(float)>::Bind<&ScrollRect::OnHorizontalBar>(this));
  if (Scrollbar* b = hookedV_.Get()) b->onValueChanged.Remove(Delegate<void(float)>::Bind<&ScrollRect::OnVerticalBar>(this));
  // Forgetting the bars makes the next OnEnable hook them again.
  hookedH_ = hookedV_ = nullptr;
  dragging_ = false;
  velocity = {};
}

// 0 means the low edges of content and view meet, 1 the high edges. Content 1000 long from -150 in
// a view 400 long from 0: 150 / 600 = 0.25.
Vec2 ScrollRect::normalizedPosition() {
  UpdateBounds();
  Vec2 out;
  for (int axis = 0; axis < 2; ++axis) {
    const float cs = Get(contentBounds_.size(), axis), vs = Get(viewBounds_.size(), axis);
    // Nothing is hidden here, so the division is avoided and the result is one of the two ends.
    if (cs <= vs + 0.001f) {
      Set(out, axis, Get(viewBounds_.min, axis) > Get(contentBounds_.min, axis) ? 1.0f : 0.0f);
      continue;
    }
    Set(out, axis, (Get(viewBounds_.min, axis) - Get(contentBounds_.min, axis)) / (cs - vs));
  }
  return out;
}

void ScrollRect::SetNormalizedPosition(Vec2 p) {
  SetAxisNormalized(0, p.x);
  SetAxisNormalized(1, p.y);
}

// The reverse of normalizedPosition: with v 0.25, 600 hidden and view min 0, the content's min
// should be at -150. v is not clamped, and the horizontal and vertical switches are not consulted.
void ScrollRect::SetAxisNormalized(int axis, float v) {
  RectTransform* c = content.Get();
  if (!c) return;
  UpdateBounds();
  const float hidden = Get(contentBounds_.size(), axis) - Get(viewBounds_.size(), axis);
  const float wantedMin = Get(viewBounds_.min, axis) - v * hidden;
  const float shift = wantedMin - Get(contentBounds_.min, axis);
  // A negligible shift writes nothing, so the node is not marked changed for it.
  if (std::fabs(shift) < 0.001f) return;
  Vec2 ap = c->anchoredPosition();
  Set(ap, axis, Get(ap, axis) + shift);
  c->SetAnchoredPosition(ap);
  UpdateBounds();
}

void ScrollRect::UpdateScrollbars() {
  // Also refreshes the bounds that the lambda below reads.
  const Vec2 n = normalizedPosition();
  auto update = [&](Scrollbar* bar, int axis) {
    if (!bar) return;
    const float cs = Get(contentBounds_.size(), axis);
    // The handle shows the visible share and shrinks past an edge: view 400 and content 1000 give
    // 0.4, or 0.3 when pulled 100 too far.
    bar->size = cs > 0 ? std::clamp((Get(viewBounds_.size(), axis) - std::fabs(Get(CalculateOffset({}), axis))) / cs, 0.0f, 1.0f) : 1.0f;
    // The bar's onValueChanged is hooked to this object, so a notification here would call
    // straight back into it.
    bar->SetValueWithoutNotify(Get(n, axis));
  };
  update(horizontalScrollbar.Get(), 0);
  update(verticalScrollbar.Get(), 1);
}

void ScrollRect::LateUpdate() {
  RectTransform* c = content.Get();
  if (!c) return;
  // Run every frame to notice bars exchanged while enabled.
  HookScrollbars();
  UpdateBounds();
  const float dt = DeltaTime();
  const Vec2 offset = CalculateOffset({});
  if (!dragging_ && (!(offset == Vec2{}) || !(velocity == Vec2{}))) {
    Vec2 position = c->anchoredPosition();
    for (int axis = 0; axis < 2; ++axis) {
      float speed = Get(velocity, axis);
      // Past an elastic edge the spring takes over from inertia and starts with the speed the
      // content already had.
      if (movementType == MovementType::Elastic && Get(offset, axis) != 0) {
        const float target = Get(position, axis) + Get(offset, axis);
        float next = SmoothDamp(Get(position, axis), target, speed, elasticity, dt);
        // The spring ends exactly at the edge once it is within a tenth of a pixel.
        if (std::fabs(next - target) < 0.1f) {
          next = target;
          speed = 0;
        }
        Set(position, axis, next);
      } else if (inertia) {
        // The rate is what remains after one second, whatever the frame length. At rate 0.25, a
        // speed of 1000 is 500 after half a second and 250 after a whole one.
        speed *= std::pow(decelerationRate, dt);
        if (std::fabs(speed) < 1) speed = 0;
        Set(position, axis, Get(position, axis) + speed * dt);
      } else {
        speed = 0;
      }
      Set(velocity, axis, speed);
    }
    if (movementType == MovementType::Clamped) {
      // The content is moved first so that the bounds are measured at the new place; the offset
      // from there then brings it back to the edge.
      c->SetAnchoredPosition(position);
      UpdateBounds();
      position = position + CalculateOffset({});
    }
    SetContentAnchoredPosition(position);
  }
  if (dragging_ && inertia && dt > 0) {
    const Vec2 newVelocity = (c->anchoredPosition() - prevPosition_) * (1.0f / dt);
    // Smooths the drag speed that inertia uses after release. With dt 0.02 it moves 20% toward the
    // new value: 10 units in one frame are 500 per second, so from rest velocity becomes 100.
    velocity = velocity + (newVelocity - velocity) * std::min(dt * 10, 1.0f);
  }
  // first_ forces one report at the start. The bounds are compared too, so a resized view or
  // content is reported without any scrolling.
  const bool moved = first_ || !(c->anchoredPosition() == prevPosition_) || !(viewBounds_.min == prevView_.min) ||
                     !(viewBounds_.max == prevView_.max) || !(contentBounds_.min == prevContent_.min) ||
                     !(contentBounds_.max == prevContent_.max);
  if (moved) {
    UpdateScrollbars();
    onValueChanged.Invoke(normalizedPosition());
  }
  // Stored after the listeners ran, so a move they made through SetNormalizedPosition is not
  // reported again next frame.
  prevPosition_ = c->anchoredPosition();
  prevView_ = viewBounds_;
  prevContent_ = contentBounds_;
  first_ = false;
}

}  // namespace engine::ui
