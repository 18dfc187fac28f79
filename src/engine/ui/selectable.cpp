/*
 * Decides how a control looks and reacts from the pointer, the selection and the canvas groups
 * above it. The event methods set a flag and call ApplyState, which picks a target colour for
 * currentState() and starts a fade that LateUpdate carries on. Button and Toggle add clicks and
 * submits on top of this, and refuse them when the control is inactive or not interactable. An
 * enabled toggle registers with its group, which switches the others off when one goes on.
 */
#include "engine/ui/selectable.h"

#include <algorithm>

#include "engine/node.h"
#include "engine/player.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"

namespace engine::ui {

namespace {
ColorF Lerp(ColorF a, ColorF b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
}  // namespace

// Walks from the control's own node up to the root. A disabled CanvasGroup is skipped, and one
// with ignoreParentGroups ends the walk, so a forbidding group above it does not count.
bool Selectable::IsInteractable() const {
  if (!interactable) return false;
  for (Node* n = node(); n; n = n->parent()) {
    if (auto* g = n->GetComponent<CanvasGroup>(); g && g->enabled()) {
      if (!g->interactable) return false;
      if (g->ignoreParentGroups) break;
    }
  }
  return true;
}

// The first match wins: a control both selected and hovered shows Selected, and a forbidden one
// shows Disabled even while held.
Selectable::State Selectable::currentState() const {
  if (!IsInteractable()) return State::Disabled;
  if (down_ && inside_) return State::Pressed;
  if (down_) return State::Pressed;
  if (selected_) return State::Selected;
  if (inside_) return State::Highlighted;
  return State::Normal;
}

void Selectable::Awake() {
  if (!targetGraphic) targetGraphic = node()->GetComponent<Graphic>();
}

void Selectable::OnEnable() { ApplyState(true); }

// Clears the flags so that a control enabled again does not come back hovered, pressed or
// selected.
void Selectable::OnDisable() {
  inside_ = down_ = selected_ = false;
  ApplyState(true);
}

// Leaves selected_ to OnSelect. A request made while the event system is already selecting is
// dropped.
void Selectable::Select() {
  if (EventSystem* es = EventSystem::current(); es && !es->alreadySelecting()) es->SetSelectedGameObject(node());
}

void Selectable::OnPointerDown(PointerEventData& e) {
  if (e.button != PointerButton::Left) return;
  if (IsInteractable()) Select();
  // Recorded even when the control is not interactable; it then shows Disabled, and Pressed if
  // interaction is allowed before the release.
  down_ = true;
  ApplyState(false);
}
void Selectable::OnPointerUp(PointerEventData& e) {
  if (e.button != PointerButton::Left) return;
  down_ = false;
  ApplyState(false);
}
void Selectable::OnPointerEnter(PointerEventData&) {
  inside_ = true;
  ApplyState(false);
}
void Selectable::OnPointerExit(PointerEventData&) {
  inside_ = false;
  ApplyState(false);
}
void Selectable::OnSelect(BaseEventData&) {
  selected_ = true;
  ApplyState(false);
}
void Selectable::OnDeselect(BaseEventData&) {
  selected_ = false;
  ApplyState(false);
}

void Selectable::ApplyState(bool instant) {
  const State s = currentState();
  // shown_ starts as Normal, so without shownOnce_ a first call for Normal would count as no
  // change.
  if (shownOnce_ && s == shown_ && !instant) return;
  shown_ = s;
  shownOnce_ = true;
  Graphic* g = targetGraphic.Get();
  if (!g || transition != Transition::ColorTint) return;
  ColorF c = colors.normalColor;
  switch (s) {
    case State::Normal: c = colors.normalColor; break;
    case State::Highlighted: c = colors.highlightedColor; break;
    case State::Pressed: c = colors.pressedColor; break;
    case State::Selected: c = colors.selectedColor; break;
    case State::Disabled: c = colors.disabledColor; break;
  }
  const float m = colors.colorMultiplier;
  // The multiplier scales alpha too. With 2, a channel of 0.78 gives 1.56 and is capped at 1.
  c = {std::min(c.r * m, 1.0f), std::min(c.g * m, 1.0f), std::min(c.b * m, 1.0f), std::min(c.a * m, 1.0f)};
  // Starting from the present tint lets a fade that is cut short turn to its new target without a
  // jump.
  fadeFrom_ = g->tint;
  fadeTo_ = c;
  fadeTime_ = 0;
  fadeLength_ = instant ? 0 : colors.fadeDuration;
  if (fadeLength_ <= 0) g->tint = c;
}

void Selectable::LateUpdate() {
  // Polled, because interactable and the canvas groups can change without an event reaching this
  // control.
  const State s = currentState();
  if (s != shown_) ApplyState(false);
  Graphic* g = targetGraphic.Get();
  if (!g || fadeLength_ <= 0 || fadeTime_ >= fadeLength_) return;
  Player* p = Player::Current();
  // Without a player the fade ends in this step. Otherwise a 0.1 s fade stands at 0.2 after a 0.02
  // s frame, so a channel going from 1 to 0.78 is at 0.956.
  fadeTime_ += p ? p->time().unscaledDeltaTime : fadeLength_;
  g->tint = Lerp(fadeFrom_, fadeTo_, std::min(fadeTime_ / fadeLength_, 1.0f));
}

void Button::OnPointerClick(PointerEventData& e) {
  if (e.button != PointerButton::Left || !isActiveAndEnabled() || !IsInteractable()) return;
  onClick.Invoke();
}

void Button::OnSubmit(BaseEventData&) {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  onClick.Invoke();
}

void Toggle::Awake() {
  Selectable::Awake();
  isOn_ = initialIsOn;
}

void Toggle::OnEnable() {
  Selectable::OnEnable();
  if (ToggleGroup* g = group.Get()) {
    g->RegisterToggle(this);
    registered_ = true;
    // Turns the others off silently, so when several toggles of a group start on, the last one
    // enabled stays on.
    if (isOn_) g->NotifyToggleOn(this, false);
  }
  ShowGraphic();
}

void Toggle::OnDisable() {
  if (ToggleGroup* g = group.Get(); g && registered_) g->UnregisterToggle(this);
  registered_ = false;
  Selectable::OnDisable();
}

// The group turns the other toggles off, and runs their handlers, before this toggle's own
// handlers run. With notify false both stay silent.
void Toggle::Set(bool on, bool notify) {
  if (isOn_ == on) return;
  ToggleGroup* g = group.Get();
  // A group that allows no switch-off keeps its one toggle on.
  if (g && g->isActiveAndEnabled() && !on && !g->allowSwitchOff && isActiveAndEnabled() && g->ActiveToggle() == this) return;
  isOn_ = on;
  // Awake copies initialIsOn into isOn_, so keeping them equal preserves a value set before the
  // toggle woke.
  initialIsOn = on;
  if (g && on) {
    // Covers a group assigned after OnEnable ran.
    if (!registered_ && isActiveAndEnabled()) {
      g->RegisterToggle(this);
      registered_ = true;
    }
    g->NotifyToggleOn(this, notify);
  }
  ShowGraphic();
  if (notify) onValueChanged.Invoke(isOn_);
}

void Toggle::ShowGraphic() {
  if (Graphic* gr = graphic.Get()) gr->SetTintAlpha(isOn_ ? 1.0f : 0.0f);
}

void Toggle::OnPointerClick(PointerEventData& e) {
  if (e.button != PointerButton::Left || !isActiveAndEnabled() || !IsInteractable()) return;
  SetIsOn(!isOn_);
}

void Toggle::OnSubmit(BaseEventData&) {
  if (isActiveAndEnabled() && IsInteractable()) SetIsOn(!isOn_);
}

void ToggleGroup::RegisterToggle(Toggle* t) {
  for (const auto& h : toggles_)
    if (h.Get() == t) return;
  toggles_.push_back(t);
}

void ToggleGroup::UnregisterToggle(Toggle* t) {
  // Also sweeps out handles whose toggle no longer exists.
  std::erase_if(toggles_, [t](const Handle<Toggle>& h) { return !h || h.Get() == t; });
}

void ToggleGroup::NotifyToggleOn(Toggle* on, bool notify) {
  for (const auto& h : toggles_) {
    Toggle* t = h.Get();
    if (!t || t == on || !t->isOn_) continue;
    // Written directly, because Set would refuse to switch off the toggle that ActiveToggle()
    // reports when the group forbids it.
    t->isOn_ = false;
    t->initialIsOn = false;
    t->ShowGraphic();
    if (notify) t->onValueChanged.Invoke(false);
  }
}

bool ToggleGroup::AnyTogglesOn() const { return ActiveToggle() != nullptr; }

Toggle* ToggleGroup::ActiveToggle() const {
  // With several on, the one registered first is returned.
  for (const auto& h : toggles_)
    if (Toggle* t = h.Get(); t && t->isOn_) return t;
  return nullptr;
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
  const bool allow = allowSwitchOff;
  // Lifted for the loop, or Set would refuse to switch off the active toggle; the group's own
  // setting is put back afterwards.
  allowSwitchOff = true;
  for (const auto& h : toggles_)
    if (Toggle* t = h.Get()) t->Set(false, notify);
  allowSwitchOff = allow;
}

}  // namespace engine::ui
