#pragma once
// Scene-wide drawing settings: the ambient light and fog of the lit shaders
// (RenderSettings), and the quality level that decides how much of it the
// renderer does (QualitySettings). One of each per frame renderer.
#include <string>
#include <vector>

#include "engine/math.h"

namespace engine {

enum class FogMode { Linear = 1, Exponential = 2 };

struct RenderSettings {
  ColorF ambientLight{0.2f, 0.2f, 0.2f, 1};
  bool fog = false;
  FogMode fogMode = FogMode::Linear;
  ColorF fogColor{0.5f, 0.5f, 0.5f, 1};
  float fogDensity = 0.01f;        // exponential fog
  float fogStartDistance = 0;      // linear fog, view depth
  float fogEndDistance = 300;
};

// What each level turns on. Lower levels light fewer point lights per vertex
// and draw no fog, which is what costs on the software rasteriser.
struct QualityLevel {
  const char* name;
  int pixelLightCount;  // point lights lighting a vertex (the strongest first); directional lights always light
  bool fog;             // fog is drawn when RenderSettings asks for it
  int antiAliasing;     // recorded for scripts; the software rasteriser draws without multisampling
  int shadows;          // 0: off (no level casts shadows)
};

class QualitySettings {
 public:
  static const std::vector<QualityLevel>& Levels();
  // The names of the levels, lowest first.
  static std::vector<std::string> names();

  int GetQualityLevel() const { return level_; }
  // Out-of-range levels are clamped to the nearest one.
  void SetQualityLevel(int level);
  const QualityLevel& current() const { return Levels()[static_cast<size_t>(level_)]; }

  // The current level's values, which scripts may also set one by one.
  int pixelLightCount = 4;
  int antiAliasing = 2;
  bool fog = true;

 private:
  int level_ = 2;
};

}  // namespace engine
