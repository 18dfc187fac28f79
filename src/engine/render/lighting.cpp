/*
 * Turns the scene's lights into flat world-space samples, then picks the ones that reach one
 * renderer. Gather must run before Select, and the pointers that Select leaves in `selected` point
 * into samples_, so the next Gather invalidates them. FogFactor stands apart and works from the
 * settings alone.
 */
#include "engine/render/lighting.h"

#include <algorithm>
#include <cmath>

#include "engine/node.h"
#include "engine/render/light.h"

namespace engine {

void SceneLighting::Gather(const std::vector<Light*>& lights, const RenderSettings& s, const QualitySettings& quality) {
  settings = s;
  ambient = s.ambientLight;
  fog = s.fog && quality.fog;
  // A negative count becomes 0 before the cast to size_t, where it would otherwise wrap to a huge
  // limit.
  pointLimit_ = static_cast<size_t>(std::clamp(quality.pixelLightCount, 0, static_cast<int>(kMaxPointLights)));
  samples_.clear();
  masks_.clear();
  for (const Light* l : lights) {
    if (l->type == LightType::Spot) continue;  // drawn as nothing: no cone lighting here
    const ColorF c{l->color.r * l->intensity, l->color.g * l->intensity, l->color.b * l->intensity, 1};
    LightSample sample{l->type == LightType::Directional, l->node()->position(), l->node()->forward(), c,
                       std::max(l->range, 1e-4f)};
    samples_.push_back(sample);
    masks_.push_back(l->cullingMask);
  }
}

void SceneLighting::Select(int layer, Vec3 position) {
  selected.clear();
  points_.clear();
  const int bit = 1 << (layer & 31);
  for (size_t i = 0; i < samples_.size(); ++i) {
    if (!(masks_[i] & bit)) continue;
    const LightSample& s = samples_[i];
    if (s.directional) {
      selected.push_back(&s);
      continue;
    }
    const float d = (s.position - position).Length();
    if (d >= s.range) continue;
    // Brightness with linear falloff: a white light of intensity 1 and range 10, seen from 5 units
    // away, scores 3 * 0.5 = 1.5.
    const float strength = (s.color.r + s.color.g + s.color.b) * (1 - d / s.range);
    points_.emplace_back(strength, &s);
  }
  const size_t keep = std::min(pointLimit_, points_.size());
  std::partial_sort(points_.begin(), points_.begin() + static_cast<std::ptrdiff_t>(keep), points_.end(),
                    [](const auto& a, const auto& b) { return a.first > b.first; });
  for (size_t i = 0; i < keep; ++i) selected.push_back(points_[i].second);
}

float FogFactor(const RenderSettings& s, float z) {
  if (s.fogMode == FogMode::Exponential) return std::clamp(std::exp(-s.fogDensity * std::max(z, 0.0f)), 0.0f, 1.0f);
  const float span = s.fogEndDistance - s.fogStartDistance;
  // Without a span the fog is a hard step at the end distance, which avoids dividing by zero.
  if (span <= 0) return z >= s.fogEndDistance ? 0.0f : 1.0f;
  return std::clamp((s.fogEndDistance - z) / span, 0.0f, 1.0f);
}

}  // namespace engine
