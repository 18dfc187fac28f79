/*
 * Exposes AnimationCurve to scripts: New and Linear make curves, and the methods read or extend
 * the curve they are called on. Each Params call names the arguments of the registration just
 * before it, so the pair must stay together.
 */
#include "lua/curve_lua.h"

#include <optional>
#include <stdexcept>

#include "engine/templates/animation_curve.h"
#include "lua/class_builder.h"

namespace lua {

void RegisterCurveClasses(State& s) {
  using engine::AnimationCurve;
  ClassBuilder<AnimationCurve>(s, "AnimationCurve")
      .New([] { return std::make_shared<AnimationCurve>(); })
      .StaticFunction("Linear", [](float timeStart, float valueStart, float timeEnd, float valueEnd) {
        return AnimationCurve::Linear(timeStart, valueStart, timeEnd, valueEnd);
      })
      .Params({"timeStart", "valueStart", "timeEnd", "valueEnd"})
      // A key at (time, value); tangents default to flat. Returns its index (from 0).
      .Method("AddKey", [](AnimationCurve& c, float time, float value, std::optional<float> inTangent,
                           std::optional<float> outTangent) {
        // An empty tangent becomes 0: time 1 and value 5 alone store {1, 5, 0, 0}.
        return c.AddKey({time, value, inTangent.value_or(0), outTangent.value_or(0)});
      })
      .Params({"time", "value", "inTangent", "outTangent"})
      .Method("Evaluate", [](AnimationCurve& c, float time) { return c.Evaluate(time); })
      .Params({"time"})
      .Property("length", [](AnimationCurve& c) { return static_cast<int>(c.length()); })
      // The time and the value of key `index` (from 0).
      .Method("GetKey", [](AnimationCurve& c, int index) {
        // Runs before the cast to size_t, which would turn -1 into a huge index. With 3 keys, 0 to
        // 2 pass and 3 throws; an empty curve rejects every index.
        if (index < 0 || index >= static_cast<int>(c.length()))
          throw std::runtime_error("no key " + std::to_string(index) + " in a curve of " +
                                   std::to_string(c.length()));
        const engine::Keyframe& k = c.keys()[static_cast<size_t>(index)];
        return std::make_tuple(k.time, k.value);
      })
      .Params({"index"});
}

}  // namespace lua
