/*
 * Registers Animator for node templates, with speed as the one field a template can set.
 */
#include "engine/animation/animation_types.h"

#include "engine/animation/animator.h"
#include "engine/templates/node_template.h"

namespace engine {

void RegisterAnimationTemplateTypes() { TemplateRegistry::Register<Animator>("Animator", Field("speed", &Animator::speed)); }

}  // namespace engine
