#pragma once
// ScrollRect: moves its content inside its viewport by dragging, the wheel
// and the linked scrollbars. Movement is unrestricted, elastic (the content
// may be pulled past an edge and springs back) or clamped (it never passes an
// edge); a released drag keeps its speed and slows down (inertia). All motion
// runs on the frame's unscaled time.
#include "engine/component.h"
#include "engine/delegate.h"
#include "engine/math.h"
#include "engine/ui/event_handlers.h"

namespace engine::ui {

class RectTransform;
class Scrollbar;

class ScrollRect : public Behaviour,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
 public:
  const char* TypeName() const override { return "ScrollRect"; }
  enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };

  Handle<RectTransform> content;
  Handle<RectTransform> viewport;  // none: this node's rectangle
  bool horizontal = true, vertical = true;
  MovementType movementType = MovementType::Elastic;
  float elasticity = 0.1f;          // the spring's smoothing time, seconds
  bool inertia = true;
  float decelerationRate = 0.135f;  // speed kept after one second
  float scrollSensitivity = 1;      // pixels per wheel step
  Handle<Scrollbar> horizontalScrollbar, verticalScrollbar;
  HandlerChain<Vec2> onValueChanged;  // the normalised position

  Vec2 velocity;
  bool dragging() const { return dragging_; }

  // 0..1 per axis: 0 shows the left / bottom end of the content, 1 the right / top.
  Vec2 normalizedPosition();
  void SetNormalizedPosition(Vec2 p);
  float horizontalNormalizedPosition() { return normalizedPosition().x; }
  float verticalNormalizedPosition() { return normalizedPosition().y; }
  void SetHorizontalNormalizedPosition(float v) { SetAxisNormalized(0, v); }
  void SetVerticalNormalizedPosition(float v) { SetAxisNormalized(1, v); }
  void StopMovement() { velocity = {}; }
  RectTransform* viewRect() const;

  void OnInitializePotentialDrag(PointerEventData& e) override;
  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;
  void OnScroll(PointerEventData& e) override;

  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;
  void OnDestroy() override { onValueChanged.Clear(); }

 private:
  struct Bounds2 {
    Vec2 min, max;
    Vec2 size() const { return max - min; }
  };
  void UpdateBounds();
  Vec2 CalculateOffset(Vec2 delta) const;
  void SetContentAnchoredPosition(Vec2 p);
  void SetAxisNormalized(int axis, float v);
  void UpdateScrollbars();
  void HookScrollbars();
  void OnHorizontalBar(float v) { SetAxisNormalized(0, v); }
  void OnVerticalBar(float v) { SetAxisNormalized(1, v); }
  static float RubberDelta(float overStretching, float viewSize);

  Bounds2 viewBounds_, contentBounds_;
  Vec2 pointerStart_, contentStart_, prevPosition_;
  Bounds2 prevView_, prevContent_;
  bool dragging_ = false, hooked_ = false, first_ = true;
  Handle<Scrollbar> hookedH_, hookedV_;
};

}  // namespace engine::ui
