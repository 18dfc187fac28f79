/*
 * Describes the particle components to the template registry, pairing each field's name with the
 * member it fills. The burst and emission structs go in as records, ParticleSystem as a component
 * with a field list, and ParticleSystemRenderer as an entry put together by hand.
 */
#include "engine/particles/particle_templates.h"

#include "engine/particles/particle_system.h"
#include "engine/render/renderer_fields.h"
#include "engine/templates/node_template.h"

namespace engine {

void RegisterParticleTemplateTypes() {
  TemplateRegistry::RegisterRecord<ParticleBurst>(Field("time", &ParticleBurst::time),
                                                  Field("count", &ParticleBurst::count));
  TemplateRegistry::RegisterRecord<ParticleEmission>(Field("enabled", &ParticleEmission::enabled),
                                                     Field("rateOverTime", &ParticleEmission::rateOverTime),
                                                     Field("bursts", &ParticleEmission::bursts));
  // The strings are the names templates use, so renaming one here breaks the templates that
  // mention it, while renaming only the member does not.
  TemplateRegistry::Register<ParticleSystem>(
      "ParticleSystem", Field("duration", &ParticleSystem::duration), Field("loop", &ParticleSystem::loop),
      Field("playOnAwake", &ParticleSystem::playOnAwake), Field("startDelay", &ParticleSystem::startDelay),
      Field("startLifetime", &ParticleSystem::startLifetime), Field("startSpeed", &ParticleSystem::startSpeed),
      Field("startSize", &ParticleSystem::startSize), Field("startColor", &ParticleSystem::startColor),
      Field("gravityModifier", &ParticleSystem::gravityModifier), Field("shapeAngle", &ParticleSystem::shapeAngle),
      Field("maxParticles", &ParticleSystem::maxParticles), Field("randomSeed", &ParticleSystem::randomSeed),
      Field("emission", &ParticleSystem::emission));
  // This entry spells out its own add and cast functions. The cast goes down to
  // ParticleSystemRenderer before it becomes a void pointer, because a Component base may sit at
  // another address than the whole object.
  TemplateRegistry::Default().Add(
      {"ParticleSystemRenderer", std::type_index(typeid(ParticleSystemRenderer)),
       [](Node& n) -> Component* { return n.AddComponent<ParticleSystemRenderer>(); },
       [](Component* c) -> void* { return static_cast<ParticleSystemRenderer*>(c); },
       RendererFields<ParticleSystemRenderer>()});
}

}  // namespace engine
