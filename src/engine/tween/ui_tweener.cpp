/*
 * Moves a linear factor between 0 and 1 each frame, passes it through the easing method and hands
 * the result to the subclass's OnUpdate, which writes it to the node. Playing changes only the
 * direction and the enabled state, so a reversed tween carries on from its current factor.
 * Resetting rewinds the factor and makes the delay count again.
 */
#include "engine/tween/ui_tweener.h"

#include <algorithm>
#include <cmath>

#include "engine/player.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

namespace engine::tween {

void UITweener::SetTweenFactor(float f) {
  factor_ = std::clamp(f, 0.0f, 1.0f);
  Sample(factor_, false);
}

void UITweener::Play(bool fwd) {
  direction_ = fwd ? 1.0f : -1.0f;
  SetEnabled(true);
}

void UITweener::Toggle() { Play(direction_ < 0); }

void UITweener::ResetToBeginning() {
  started_ = false;
  waited_ = 0;
  // The start depends on the direction: forward play begins at 0, reverse play at 1.
  factor_ = direction_ > 0 ? 0.0f : 1.0f;
  Sample(factor_, false);
}

void UITweener::Sample(float factor, bool finished) {
  float f = std::clamp(factor, 0.0f, 1.0f);
  OnUpdate(Evaluate(method, f), finished);
}

void UITweener::Update() {
  Player* p = Player::Current();
  if (!p) return;
  const float dt = ignoreTimeScale ? p->time().unscaledDeltaTime : p->time().deltaTime;
  if (!started_) {
    waited_ += dt;
    // The frame that completes the delay also moves the factor, by its whole dt; time beyond the
    // delay is not split off.
    if (waited_ < delay) return;
    started_ = true;
  }
  if (duration <= 0) {
    // Without a duration the factor goes straight to the end of the current direction, which also
    // avoids dividing by zero.
    factor_ = direction_ > 0 ? 1.0f : 0.0f;
  } else {
    factor_ += direction_ * dt / duration;
  }
  if (style == Style::Loop) {
    // Keeps the fraction so overshoot carries into the next loop: 1.25 becomes 0.25, and in
    // reverse -0.25 becomes 0.75.
    if (factor_ > 1) factor_ -= std::floor(factor_);
    if (factor_ < 0) factor_ += std::ceil(-factor_);
  } else if (style == Style::PingPong) {
    if (factor_ > 1) {
      // Reflects the overshoot at the end and turns back: 1.2 becomes 0.8, moving down.
      factor_ = 2 - factor_;
      direction_ = -direction_;
    } else if (factor_ < 0) {
      factor_ = -factor_;
      direction_ = -direction_;
    }
  }
  const bool done = style == Style::Once && (factor_ >= 1 || factor_ <= 0);
  if (done) {
    factor_ = std::clamp(factor_, 0.0f, 1.0f);
    Sample(factor_, true);
    // Disabled before the handlers run, so a handler that calls Play leaves the tweener enabled.
    SetEnabled(false);
    onFinished.Invoke();
    return;
  }
  Sample(factor_, false);
}

Vec3 TweenPosition::value() const { return worldSpace ? node()->position() : node()->localPosition(); }
void TweenPosition::SetValue(Vec3 v) {
  if (worldSpace) node()->SetPosition(v);
  else node()->SetLocalPosition(v);
}

void TweenRotation::OnUpdate(float f, bool) {
  node()->SetLocalRotation(Slerp(Quat::Euler(from.x, from.y, from.z), Quat::Euler(to.x, to.y, to.z), f));
}

ColorF TweenColor::value() const {
  auto* g = node()->GetComponent<ui::Graphic>();
  return g ? g->color : ColorF{1, 1, 1, 1};
}
void TweenColor::SetValue(ColorF c) {
  if (auto* g = node()->GetComponent<ui::Graphic>()) g->color = c;
}
void TweenColor::OnUpdate(float f, bool) {
  SetValue({from.r + (to.r - from.r) * f, from.g + (to.g - from.g) * f, from.b + (to.b - from.b) * f,
            from.a + (to.a - from.a) * f});
}

float TweenAlpha::value() const {
  // A canvas group takes precedence over a graphic, here and in SetValue, so reading and writing
  // use the same target. With neither, the value reads as opaque.
  if (auto* g = node()->GetComponent<ui::CanvasGroup>()) return g->alpha;
  if (auto* gr = node()->GetComponent<ui::Graphic>()) return gr->color->a;
  return 1;
}
void TweenAlpha::SetValue(float a) {
  if (auto* g = node()->GetComponent<ui::CanvasGroup>()) g->alpha = a;
  else if (auto* gr = node()->GetComponent<ui::Graphic>()) gr->SetAlpha(a);
}

}  // namespace engine::tween
