/*
 * Turns a linear progress into an eased one and gives each easing a printable name. Evaluate
 * settles both ends itself and passes what lies between to Sample, which asks a cached tweeny
 * tween for the value on the curve. The Ease enum, the name table and the switch hold the same
 * list, so a new easing has to go into all three.
 */
#include "engine/tween/ease.h"

// tweeny uses the fixed-width integers without including their header.
#include <cstdint>

#include <tweeny/tweeny.h>

#include <algorithm>

namespace engine::tween {
namespace {

// A 0 -> 1 tween with the easing, sampled at a progress. Each easing is its
// own type, so each gets one tween, made on first use.
template <class E>
float Sample(E easing, float t) {
  // The 1000 is a nominal length: peek is given a progress, not a time, so it has no effect on the
  // result.
  static const auto tw = tweeny::from(0.0f).to(1.0f).during(1000).via(easing);
  return tw.peek(t);
}

}  // namespace

// The enum value is the index, so names must stand in enum order with none left out. The array
// takes its size from the list, while the range check tests against Count.
const char* EaseName(Ease e) {
  static const char* const names[] = {
      "Linear", "InQuad", "OutQuad", "InOutQuad", "InCubic", "OutCubic", "InOutCubic", "InQuart", "OutQuart",
      "InOutQuart", "InQuint", "OutQuint", "InOutQuint", "InSine", "OutSine", "InOutSine", "InExpo", "OutExpo",
      "InOutExpo", "InCirc", "OutCirc", "InOutCirc", "InBack", "OutBack", "InOutBack", "InElastic", "OutElastic",
      "InOutElastic", "InBounce", "OutBounce", "InOutBounce"};
  const int i = static_cast<int>(e);
  // Count itself and numbers cast from outside the enum come out as "Linear".
  return i >= 0 && i < static_cast<int>(Ease::Count) ? names[i] : "Linear";
}

float Evaluate(Ease ease, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  // Both ends skip the curve, so rounding in a formula can't leave a finished tween slightly off
  // its target. In between, the back and elastic curves do leave 0..1, and callers have to accept
  // that.
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  using tweeny::easing;
  switch (ease) {
    case Ease::Linear: return Sample(easing::linear, t);
    case Ease::InQuad: return Sample(easing::quadraticIn, t);
    case Ease::OutQuad: return Sample(easing::quadraticOut, t);
    case Ease::InOutQuad: return Sample(easing::quadraticInOut, t);
    case Ease::InCubic: return Sample(easing::cubicIn, t);
    case Ease::OutCubic: return Sample(easing::cubicOut, t);
    case Ease::InOutCubic: return Sample(easing::cubicInOut, t);
    case Ease::InQuart: return Sample(easing::quarticIn, t);
    case Ease::OutQuart: return Sample(easing::quarticOut, t);
    case Ease::InOutQuart: return Sample(easing::quarticInOut, t);
    case Ease::InQuint: return Sample(easing::quinticIn, t);
    case Ease::OutQuint: return Sample(easing::quinticOut, t);
    case Ease::InOutQuint: return Sample(easing::quinticInOut, t);
    case Ease::InSine: return Sample(easing::sinusoidalIn, t);
    case Ease::OutSine: return Sample(easing::sinusoidalOut, t);
    case Ease::InOutSine: return Sample(easing::sinusoidalInOut, t);
    case Ease::InExpo: return Sample(easing::exponentialIn, t);
    case Ease::OutExpo: return Sample(easing::exponentialOut, t);
    case Ease::InOutExpo: return Sample(easing::exponentialInOut, t);
    case Ease::InCirc: return Sample(easing::circularIn, t);
    case Ease::OutCirc: return Sample(easing::circularOut, t);
    case Ease::InOutCirc: return Sample(easing::circularInOut, t);
    case Ease::InBack: return Sample(easing::backIn, t);
    case Ease::OutBack: return Sample(easing::backOut, t);
    case Ease::InOutBack: return Sample(easing::backInOut, t);
    case Ease::InElastic: return Sample(easing::elasticIn, t);
    case Ease::OutElastic: return Sample(easing::elasticOut, t);
    case Ease::InOutElastic: return Sample(easing::elasticInOut, t);
    case Ease::InBounce: return Sample(easing::bounceIn, t);
    case Ease::OutBounce: return Sample(easing::bounceOut, t);
    case Ease::InOutBounce: return Sample(easing::bounceInOut, t);
    case Ease::Count: break;
  }
  // Reached for Count or a value outside the enum, which then behaves as linear.
  return t;
}

}  // namespace engine::tween
