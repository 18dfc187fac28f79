#pragma once
// ScrollRectNavigation: scrolls its scroll view so that a given element is
// centred in the viewport, at once or by a tween.
#include <memory>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"

namespace engine::tween {
class Tween;
}
namespace engine::ui {
class RectTransform;
class ScrollRect;
}  // namespace engine::ui

class ScrollRectNavigation : public engine::Behaviour {
 public:
  const char* TypeName() const override { return "ScrollRectNavigation"; }
  engine::Handle<engine::ui::ScrollRect> _scrollRect;
  engine::Handle<engine::ui::RectTransform> _contentTrans, _viewportTrans;
  std::shared_ptr<engine::tween::Tween> _moveTween;

  void Awake() override;
  void OnDestroy() override;

  void FocusOnItem(engine::ui::RectTransform* item);
  void ScrollToItem(engine::ui::RectTransform* item, float seconds);
  // The normalised position that centres the element (each axis 0..1; an axis
  // on which the content is no larger than the viewport keeps its position).
  engine::Vec2 GetNewNormalizePosition(engine::ui::RectTransform* item);
  engine::Vec3 GetWidgetWorldPoint(engine::ui::RectTransform* item) const;
  engine::Vec3 GetWorldPointInWidget(engine::ui::RectTransform* item, engine::Vec3 world) const;
};
