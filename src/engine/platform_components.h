#pragma once
namespace engine {

// Makes the platform's components (lights, mesh filters, audio sources and
// listeners, 2D bodies and colliders, navigation surfaces and agents)
// known to node templates by name, with their fields. Registering again
// changes nothing.
void RegisterPlatformComponentTypes();

}  // namespace engine
