/*
 * Keeps the fixed table of quality levels and copies the chosen row into the settings' own fields,
 * replacing values set there one by one.
 */
#include <algorithm>

#include "engine/render/render_settings.h"

namespace engine {

const std::vector<QualityLevel>& QualitySettings::Levels() {
  static const std::vector<QualityLevel> levels = {
      {"Fastest", 0, false, 0, 0}, {"Good", 2, true, 0, 0}, {"Beautiful", 4, true, 2, 0}};
  return levels;
}

std::vector<std::string> QualitySettings::names() {
  std::vector<std::string> out;
  for (const QualityLevel& l : Levels()) out.emplace_back(l.name);
  return out;
}

void QualitySettings::SetQualityLevel(int level) {
  // Three levels give indices 0 to 2, so 7 becomes 2.
  level_ = std::clamp(level, 0, static_cast<int>(Levels().size()) - 1);
  const QualityLevel& l = current();
  pixelLightCount = l.pixelLightCount;
  fog = l.fog;
  antiAliasing = l.antiAliasing;
}

}  // namespace engine
