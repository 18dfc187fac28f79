/*
 * Two one-shot components whose Update waits for Set, applies their values to the enabled
 * components below the node and clears the flag.
 */
#include "scene/particle_delay.h"

#include <vector>

#include "engine/log.h"
#include "engine/particles/particle_system.h"
#include "scene/components_below.h"

namespace {

// Active and enabled ones only: an inactive effect keeps its settings.
template <class T>
std::vector<T*> ActiveBelow(const engine::Node& node) {
  std::vector<T*> all, out;
  ComponentsBelow(node, false, all);
  for (T* c : all)
    if (c->enabled()) out.push_back(c);
  return out;
}

}  // namespace

void ParticleDelay::Update() {
  if (!Set) return;
  // The change is added to the current delay: with 0.5, setting the flag twice takes a delay of 1
  // to 1.5 and then 2.
  for (engine::ParticleSystem* ps : ActiveBelow<engine::ParticleSystem>(*node())) ps->startDelay += ChangeDelayTime;
  Set = false;
}

void RendererSetHelper::Update() {
  if (!Set) return;
  engine::platform_log::Write(engine::LogLevel::Info, "设置成功");
  Set = false;
  for (engine::Renderer* r : ActiveBelow<engine::Renderer>(*node())) {
    r->lightProbeUsage = LightProbeUsage;
    r->reflectionProbeUsage = ReflectionProbeUsage;
  }
}
