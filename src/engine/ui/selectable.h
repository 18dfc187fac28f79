/*
 * Declares the shared state and tint machinery of the controls, and the button and toggles built
 * on it. Selectable turns events into flags, and the flags into one State that selects a colour
 * from its ColorBlock. Button and Toggle inherit that and report through handler chains, which
 * they clear on destruction. ToggleGroup refers to its toggles by handle and reaches into their
 * private state to keep one of them on at a time.
 */
#pragma once
// Selectable: the base of the controls. It tracks hover, press and
// selection and tints its target graphic for the state it is in.
#include "engine/component.h"
#include "engine/delegate.h"
#include "engine/math.h"
#include "engine/ui/event_handlers.h"

namespace engine::ui {

class Graphic;

// One tint per state. ApplyState scales the chosen one by colorMultiplier and caps its channels at
// 1.
struct ColorBlock {
  ColorF normalColor{1, 1, 1, 1};
  ColorF highlightedColor{0.96f, 0.96f, 0.96f, 1};
  ColorF pressedColor{0.78f, 0.78f, 0.78f, 1};
  ColorF selectedColor{0.96f, 0.96f, 0.96f, 1};
  ColorF disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  float colorMultiplier = 1;
  // Seconds, counted in unscaled time; 0 or less applies the colour at once.
  float fadeDuration = 0.1f;
};

class Selectable : public Behaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
 public:
  const char* TypeName() const override { return "Selectable"; }
  enum class Transition { None = 0, ColorTint = 1 };
  enum class State { Normal = 0, Highlighted = 1, Pressed = 2, Selected = 3, Disabled = 4 };

  // The control's own switch; a canvas group can still forbid interaction while this is true.
  bool interactable = true;
  Transition transition = Transition::ColorTint;
  ColorBlock colors;
  // When unset, Awake takes the Graphic on the same node.
  Handle<Graphic> targetGraphic;

  // Interactable, and not under a canvas group that forbids it.
  bool IsInteractable() const;
  // Computed afresh from the flags and IsInteractable(), so it can be ahead of the tint until the
  // next LateUpdate.
  State currentState() const;
  bool isPointerInside() const { return inside_; }
  bool isPointerDown() const { return down_; }
  void Select();

  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnPointerEnter(PointerEventData& e) override;
  void OnPointerExit(PointerEventData& e) override;
  void OnSelect(BaseEventData& e) override;
  void OnDeselect(BaseEventData& e) override;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

 protected:
  // Applies the tint of the current state (instantly when `instant`).
  void ApplyState(bool instant);

 private:
  // Raw input flags, kept even while the control is not interactable.
  bool inside_ = false, down_ = false, selected_ = false;
  ColorF fadeFrom_{1, 1, 1, 1}, fadeTo_{1, 1, 1, 1};
  // Time run and total length of the fade in seconds; it is finished once fadeTime_ reaches
  // fadeLength_.
  float fadeTime_ = 0, fadeLength_ = 0;
  // The state last handed to ApplyState's tinting; it means nothing until shownOnce_ is set.
  State shown_ = State::Normal;
  bool shownOnce_ = false;
};

class Button : public Selectable, public IPointerClickHandler, public ISubmitHandler {
 public:
  const char* TypeName() const override { return "Button"; }
  HandlerChain<> onClick;
  void OnPointerClick(PointerEventData& e) override;
  void OnSubmit(BaseEventData& e) override;
  void OnDestroy() override { onClick.Clear(); }
};

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler, public ISubmitHandler {
 public:
  const char* TypeName() const override { return "Toggle"; }
  Handle<Graphic> graphic;  // shown while on
  Handle<ToggleGroup> group;
  HandlerChain<bool> onValueChanged;

  bool isOn() const { return isOn_; }
  // Handlers run when the value really changes; setting the present value again does nothing.
  void SetIsOn(bool on) { Set(on, true); }
  void SetIsOnWithoutNotify(bool on) { Set(on, false); }
  // The value a template or code set before the toggle woke.
  bool initialIsOn = false;

  void OnPointerClick(PointerEventData& e) override;
  void OnSubmit(BaseEventData& e) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override { onValueChanged.Clear(); }

 private:
  // Lets NotifyToggleOn switch toggles off without going through Set and its switch-off check.
  friend class ToggleGroup;
  void Set(bool on, bool notify);
  void ShowGraphic();
  bool isOn_ = false;
  // True while this toggle is in its group's list; OnDisable uses it to decide whether to
  // unregister.
  bool registered_ = false;
};

class ToggleGroup final : public Behaviour {
 public:
  const char* TypeName() const override { return "ToggleGroup"; }
  // When false, the active toggle of an enabled group cannot be switched off by itself, just
  // replaced by another one.
  bool allowSwitchOff = false;
  void RegisterToggle(Toggle* t);
  void UnregisterToggle(Toggle* t);
  // Turns every other toggle off.
  void NotifyToggleOn(Toggle* t, bool notify = true);
  bool AnyTogglesOn() const;
  Toggle* ActiveToggle() const;
  void SetAllTogglesOff(bool notify = true);

 private:
  // In order of registration and without duplicates; entries may be dead, so the loops test what
  // Get() returns.
  std::vector<Handle<Toggle>> toggles_;
};

}  // namespace engine::ui
