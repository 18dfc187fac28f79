/*
 * Makes the effect components known in two separate places: to the Lua state as script classes,
 * and to the template registry as component types. The two functions share no state, and each
 * lists its types and fields by itself. A field added to one is therefore missing from the other
 * until it is written there too.
 */
#include "scene/effects_lua.h"

#include "engine/render/renderer_fields.h"
#include "engine/templates/node_template.h"
#include "lua/class_builder.h"
#include "scene/effect_data.h"
#include "scene/partical_order_in_layer.h"
#include "scene/particle_delay.h"

void RegisterSceneEffectClasses(lua::State& state) {
  using B = engine::Behaviour;
  // Scripts get Refresh here, while the template registration below lists no fields, so a template
  // can attach the component but set nothing on it.
  lua::ClassBuilder<ParticalOrderInLayer>(state, "ParticalOrderInLayer")
      .BaseClass<B>()
      .Function("Refresh", &ParticalOrderInLayer::Refresh);
  lua::ClassBuilder<ParticleDelay>(state, "ParticleDelay")
      .BaseClass<B>()
      .Variable("ChangeDelayTime", &ParticleDelay::ChangeDelayTime)
      .Variable("Set", &ParticleDelay::Set);
  lua::ClassBuilder<RendererSetHelper>(state, "RendererSetHelper")
      .BaseClass<B>()
      .Variable("LightProbeUsage", &RendererSetHelper::LightProbeUsage)
      .Variable("ReflectionProbeUsage", &RendererSetHelper::ReflectionProbeUsage)
      .Variable("Set", &RendererSetHelper::Set);
  lua::ClassBuilder<FlyPointData>(state, "FlyPointData").BaseClass<B>().Variable("AnimaSequence", &FlyPointData::AnimaSequence);
  // Keep the spelling Duation here and in the template registration: it is the scene data's name,
  // and a corrected one would no longer match.
  lua::ClassBuilder<EffectTime>(state, "EffectTime").BaseClass<B>().Variable("Duation", &EffectTime::Duation);
  lua::ClassBuilder<CustomTag>(state, "CustomTag").BaseClass<B>().Variable("Tag", &CustomTag::Tag);
}

void RegisterSceneEffectTemplateTypes() {
  using engine::EnumField;
  using engine::Field;
  using R = engine::TemplateRegistry;
  R::Register<ParticalOrderInLayer>("ParticalOrderInLayer");
  R::Register<ParticleDelay>("ParticleDelay", Field("ChangeDelayTime", &ParticleDelay::ChangeDelayTime),
                             Field("Set", &ParticleDelay::Set));
  // The two probe settings go through name tables, unlike the Lua side, which binds the same
  // members as plain variables.
  R::Register<RendererSetHelper>(
      "RendererSetHelper",
      EnumField("LightProbeUsage", &RendererSetHelper::LightProbeUsage, engine::LightProbeUsageNames()),
      EnumField("ReflectionProbeUsage", &RendererSetHelper::ReflectionProbeUsage, engine::ReflectionProbeUsageNames()),
      Field("Set", &RendererSetHelper::Set));
  R::Register<FlyPointData>("FlyPointData", Field("AnimaSequence", &FlyPointData::AnimaSequence));
  R::Register<EffectTime>("EffectTime", Field("Duation", &EffectTime::Duation));
  R::Register<CustomTag>("CustomTag", Field("Tag", &CustomTag::Tag));
}
