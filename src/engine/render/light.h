#pragma once
// Lights: a directional light shines along its node's forward (+z) from
// infinitely far; a point light shines from its node's position and fades to
// nothing at its range. The scene's lit shaders sum them per vertex.
#include <vector>

#include "engine/component.h"
#include "engine/math.h"

namespace engine {

enum class LightType { Spot = 0, Directional = 1, Point = 2 };

class Light final : public Behaviour {
 public:
  const char* TypeName() const override { return "Light"; }

  LightType type = LightType::Directional;
  ColorF color{1, 1, 1, 1};
  float intensity = 1;
  float range = 10;     // point lights: the distance at which the light has faded out
  int cullingMask = -1; // layers whose renderers this light lights

  // Every enabled light on an active node, in scene order, into `out`.
  static void GetAllLights(std::vector<Light*>& out);
};

}  // namespace engine
