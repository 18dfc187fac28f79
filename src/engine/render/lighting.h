#pragma once
// The lights that reach one renderer, gathered by the frame renderer and read
// by the lit vertex programs, with the ambient light and fog of the frame.
#include <cstddef>
#include <vector>

#include "engine/math.h"
#include "engine/render/render_settings.h"

namespace engine {

class Light;
class Node;

struct LightSample {
  bool directional;
  Vec3 position;   // point lights, world space
  Vec3 direction;  // directional lights: where the light travels, unit length
  ColorF color;    // colour times intensity
  float range;
};

// The frame's lights in world space, and the choice of those lighting one node.
class SceneLighting {
 public:
  static constexpr size_t kMaxPointLights = 8;

  // Reads the scene's lights and the settings for this frame.
  void Gather(const std::vector<Light*>& lights, const RenderSettings& settings, const QualitySettings& quality);
  // Picks the lights for a renderer on `layer` at `position`: every
  // directional light, and the strongest point lights there up to the
  // quality's pixel light count.
  void Select(int layer, Vec3 position);

  ColorF ambient{};
  bool fog = false;
  RenderSettings settings;
  // The selection of the last Select call.
  std::vector<const LightSample*> selected;

 private:
  std::vector<LightSample> samples_;
  std::vector<int> masks_;
  std::vector<std::pair<float, const LightSample*>> points_;
  size_t pointLimit_ = 0;
};

// Linear or exponential fog: the share of the surface colour left at view depth `z`.
float FogFactor(const RenderSettings& settings, float z);

}  // namespace engine
