#pragma once
namespace engine {
// Makes the Animator loadable from node templates (scripts give it its controller).
void RegisterAnimationTemplateTypes();
}  // namespace engine
