#pragma once
namespace engine {
// Makes colliders and bodies loadable from node templates.
void RegisterPhysicsTemplateTypes();
}  // namespace engine
