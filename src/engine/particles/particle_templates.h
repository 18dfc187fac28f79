#pragma once

namespace engine {

// Makes ParticleSystem (with its emission record) and ParticleSystemRenderer
// component types that templates and AddComponent know.
void RegisterParticleTemplateTypes();

}  // namespace engine
