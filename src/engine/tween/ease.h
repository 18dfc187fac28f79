#pragma once
// Easing curves, evaluated by the tweeny library.
namespace engine::tween {

enum class Ease {
  Linear = 0, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic, InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint, InSine, OutSine, InOutSine, InExpo, OutExpo, InOutExpo, InCirc, OutCirc,
  InOutCirc, InBack, OutBack, InOutBack, InElastic, OutElastic, InOutElastic, InBounce, OutBounce, InOutBounce,
  Count
};
const char* EaseName(Ease e);

// The eased progress for a linear progress t in 0..1 (t is clamped).
float Evaluate(Ease ease, float t);

}  // namespace engine::tween
