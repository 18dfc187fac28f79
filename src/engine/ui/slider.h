/*
 * Declares two controls that hold a number the pointer can set: Slider over a free range,
 * Scrollbar over 0 to 1 with a handle of variable size. In both, the public setters go through a
 * private Set that limits the value, redraws, and runs onValueChanged if the value changed and
 * notification is wanted. Both turn off the drag threshold, so the value follows the pointer from
 * the first movement.
 */
#pragma once
// Slider and Scrollbar: a value the pointer sets by pressing or dragging
// inside the control.
#include "engine/ui/selectable.h"

namespace engine::ui {

class RectTransform;

enum class SlideDirection { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
 public:
  const char* TypeName() const override { return "Slider"; }
  Handle<RectTransform> fillRect;
  Handle<RectTransform> handleRect;
  // The direction in which the value grows.
  SlideDirection direction = SlideDirection::LeftToRight;
  // minValue may be the larger one; the fraction then runs from it down to maxValue.
  float minValue = 0, maxValue = 1;
  bool wholeNumbers = false;
  HandlerChain<float> onValueChanged;

  float value() const { return value_; }
  void SetValue(float v) { Set(v, true); }
  void SetValueWithoutNotify(float v) { Set(v, false); }
  float normalizedValue() const;
  // With limits 10 and 20, a fraction of 0.25 gives 12.5, which Set rounds to 13 when wholeNumbers
  // is on.
  void SetNormalizedValue(float n) { SetValue(minValue + (maxValue - minValue) * n); }
  // Copied into the value by Awake and kept equal to it by Set.
  float initialValue = 0;  // what a template sets

  void OnPointerDown(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnInitializePotentialDrag(PointerEventData& e) override { e.useDragThreshold = false; }
  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override { onValueChanged.Clear(); }

 private:
  void Set(float v, bool notify);
  void UpdateVisuals();
  void UpdateDrag(const PointerEventData& e);
  float value_ = 0;
};

class Scrollbar : public Selectable, public IDragHandler, public IBeginDragHandler, public IInitializePotentialDragHandler {
 public:
  const char* TypeName() const override { return "Scrollbar"; }
  Handle<RectTransform> handleRect;
  SlideDirection direction = SlideDirection::LeftToRight;
  float size = 0.2f;          // the handle's share of the track, 0..1
  // With 2 or more the value snaps to that many evenly spaced stops; 1 acts like 0.
  int numberOfSteps = 0;      // 0: continuous
  HandlerChain<float> onValueChanged;

  float value() const { return value_; }
  void SetValue(float v) { Set(v, true); }
  void SetValueWithoutNotify(float v) { Set(v, false); }
  float initialValue = 0;

  void OnPointerDown(PointerEventData& e) override;
  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnInitializePotentialDrag(PointerEventData& e) override { e.useDragThreshold = false; }
  void Awake() override;
  void OnEnable() override;
  void LateUpdate() override;
  void OnDestroy() override { onValueChanged.Clear(); }

 private:
  void Set(float v, bool notify);
  void UpdateVisuals();
  void UpdateDrag(const PointerEventData& e);
  float value_ = 0;
  // From the handle's centre to the point where it was grabbed; zero after a press on the track.
  Vec2 offset_;
  // The size last drawn; it starts at -1, outside the valid range, to mean not drawn yet.
  float shownSize_ = -1;
};

// Where a screen point falls in a rectangle's own space; false when the
// canvas maps no point there.
bool ScreenPointToLocalPointInRectangle(RectTransform* rect, Vec2 screen, Vec2& local);

}  // namespace engine::ui
