#pragma once
// The template fields every renderer type carries (material, sorting, probe
// usage), for the registrations of MeshRenderer and ParticleSystemRenderer.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/renderer.h"
#include "engine/templates/template_codec.h"

namespace engine {

// The probe settings by name, as templates may write them.
inline std::vector<std::pair<std::string, int64_t>> LightProbeUsageNames() {
  return {{"Off", 0}, {"BlendProbes", 1}, {"UseProxyVolume", 2}, {"CustomProvided", 4}};
}
inline std::vector<std::pair<std::string, int64_t>> ReflectionProbeUsageNames() {
  return {{"Off", 0}, {"BlendProbes", 1}, {"BlendProbesAndSkybox", 2}, {"Simple", 3}};
}

template <class R>
std::vector<TemplateField> RendererFields() {
  return {Field<R, std::shared_ptr<Material>>("material", &R::material),
          Field<R, std::string>("sortingLayerName", &R::sortingLayerName),
          Field<R, int>("sortingOrder", &R::sortingOrder),
          EnumField<R, LightProbeUsage>("lightProbeUsage", &R::lightProbeUsage, LightProbeUsageNames()),
          EnumField<R, ReflectionProbeUsage>("reflectionProbeUsage", &R::reflectionProbeUsage,
                                             ReflectionProbeUsageNames())};
}

}  // namespace engine
