/*
 * Turns the distance between two rectangle centres, measured in this node's space, into a change
 * of the scroll view's normalised position. Awake looks up the view, its content and its viewport
 * once; the jump and the tween both take their goal from the same calculation.
 */
#include "ui/scroll_rect_navigation.h"

#include <algorithm>

#include "engine/node.h"
#include "engine/tween/tween.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "util/log_utils.h"

using engine::Vec2;
using engine::Vec3;
using engine::ui::RectTransform;

void ScrollRectNavigation::Awake() {
  engine::ui::ScrollRect* sr = node()->GetComponent<engine::ui::ScrollRect>();
  _scrollRect = sr;
  if (!sr) return;
  _contentTrans = sr->content.Get();
  _viewportTrans = sr->viewRect();
}

void ScrollRectNavigation::OnDestroy() {
  if (_moveTween) _moveTween->Kill();
  _moveTween.reset();
}

Vec3 ScrollRectNavigation::GetWidgetWorldPoint(RectTransform* item) const {
  // The pivot offset makes the result independent of the pivot: size 100 x 40, pivot (0, 1) and
  // local position (10, -10) give the centre (60, -30). That point is in the parent's space, so
  // the parent converts it to world.
  const Vec2 size = item->size();
  const Vec3 local = item->node()->localPosition();
  const Vec3 centre{local.x + (0.5f - item->pivot->x) * size.x, local.y + (0.5f - item->pivot->y) * size.y, local.z};
  engine::Node* parent = item->node()->parent();
  return parent ? parent->TransformPoint(centre) : centre;
}

Vec3 ScrollRectNavigation::GetWorldPointInWidget(RectTransform* item, Vec3 world) const {
  return item->node()->InverseTransformPoint(world);
}

Vec2 ScrollRectNavigation::GetNewNormalizePosition(RectTransform* item) {
  engine::ui::ScrollRect* sr = _scrollRect.Get();
  RectTransform* content = _contentTrans.Get();
  RectTransform* viewport = _viewportTrans.Get();
  // With a piece missing the present position is returned, so callers that apply the result leave
  // the view where it is.
  if (!sr || !content || !viewport || !item) return sr ? sr->normalizedPosition() : Vec2{};
  const Vec3 itemPoint = node()->InverseTransformPoint(GetWidgetWorldPoint(item));
  const Vec3 targetPoint = node()->InverseTransformPoint(GetWidgetWorldPoint(viewport));
  LogUtils::Log("Item Anchor Pos In Scroll: ({0}, {1})", itemPoint.x, itemPoint.y);
  LogUtils::Log("Target Anchor Pos In Scroll: ({0}, {1})", targetPoint.x, targetPoint.y);
  const Vec2 spare = content->size() - viewport->size();
  const Vec2 now = sr->normalizedPosition();
  // An axis with nothing to scroll keeps its position (the difference would
  // divide by zero or by a negative extent).
  auto axis = [](float diff, float room, float current) {
    // With 400 of room, an element 100 right of the target gives diff -100, so 0.25 becomes 0.5.
    return room > 0 ? std::clamp(current - diff / room, 0.0f, 1.0f) : current;
  };
  return {axis(targetPoint.x - itemPoint.x, spare.x, now.x), axis(targetPoint.y - itemPoint.y, spare.y, now.y)};
}

void ScrollRectNavigation::FocusOnItem(RectTransform* item) {
  if (engine::ui::ScrollRect* sr = _scrollRect.Get()) sr->SetNormalizedPosition(GetNewNormalizePosition(item));
}

void ScrollRectNavigation::ScrollToItem(RectTransform* item, float seconds) {
  engine::ui::ScrollRect* sr = _scrollRect.Get();
  if (!sr) return;
  // An earlier tween must stop first, or two would set the position in turn.
  if (_moveTween) _moveTween->Kill();
  const Vec2 from = sr->normalizedPosition(), to = GetNewNormalizePosition(item);
  // The callback holds a handle and checks it at each step, since the view can be destroyed while
  // the tween runs.
  engine::Handle<engine::ui::ScrollRect> view(sr);
  _moveTween = engine::tween::Float(0, 1, seconds, [view, from, to](float t) {
    if (engine::ui::ScrollRect* s = view.Get()) s->SetNormalizedPosition(from + (to - from) * t);
  });
  _moveTween->SetLink(sr);
}
