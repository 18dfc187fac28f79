#pragma once
// One-shot adjustments to everything below an effect, set from the scene
// data or a script and applied in the next frame.
#include "engine/component.h"
#include "engine/render/renderer.h"

// Adds `ChangeDelayTime` seconds to the start delay of every active particle
// system in the object and its children, once per setting of `Set`.
class ParticleDelay final : public engine::Behaviour {
 public:
  const char* TypeName() const override { return "ParticleDelay"; }
  float ChangeDelayTime = 0;
  bool Set = false;

 protected:
  void Update() override;
};

// Gives every active renderer in the object and its children these probe
// settings, once per setting of `Set`, and logs "设置成功".
class RendererSetHelper final : public engine::Behaviour {
 public:
  const char* TypeName() const override { return "RendererSetHelper"; }
  engine::LightProbeUsage LightProbeUsage = engine::LightProbeUsage::BlendProbes;
  engine::ReflectionProbeUsage ReflectionProbeUsage = engine::ReflectionProbeUsage::BlendProbes;
  bool Set = false;

 protected:
  void Update() override;
};
