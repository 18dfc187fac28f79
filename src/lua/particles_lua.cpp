// Particle systems and their emission module for scripts.
#include <stdexcept>

#include "engine/particles/particle_system.h"
#include "lua/class_builder.h"
#include "lua/platform_lua.h"

namespace lua {
namespace {

using engine::ParticleSystem;

// `ps.emission`: reads and writes the system's emission through a handle,
// so a script keeping it after the system is destroyed gets an error, not
// a dangling pointer.
struct EmissionModule {
  // A handle rather than a pointer: get() resolves it again on each access, so the module neither
  // owns the system nor keeps it alive.
  engine::Handle<ParticleSystem> system;
  // The one way to the emission data; the properties and both burst methods pass through it, so
  // the destroyed check sits here alone. The reference is into the live system: use it at once and
  // don't store it.
  engine::ParticleEmission& get() const {
    ParticleSystem* ps = system.Get();
    if (!ps) throw std::runtime_error("EmissionModule: its ParticleSystem is destroyed");
    return ps->emission;
  }
  // Appends without sorting or merging: AddBurst(1, 10) followed by AddBurst(1, 5) leaves two
  // entries, and burstCount grows by 2.
  void AddBurst(float time, int count) { get().bursts.push_back({time, count}); }
  void ClearBursts() { get().bursts.clear(); }
};

}  // namespace

// Binds the enums and classes to the script state. Params names the arguments of the Function just
// before it in the chain, so the two must stay adjacent when entries are moved.
void RegisterParticleClasses(State& s) {
  EnumBuilder<engine::LightProbeUsage>(s, "LightProbeUsage")
      .Value("Off", engine::LightProbeUsage::Off)
      .Value("BlendProbes", engine::LightProbeUsage::BlendProbes)
      .Value("UseProxyVolume", engine::LightProbeUsage::UseProxyVolume)
      .Value("CustomProvided", engine::LightProbeUsage::CustomProvided);
  EnumBuilder<engine::ReflectionProbeUsage>(s, "ReflectionProbeUsage")
      .Value("Off", engine::ReflectionProbeUsage::Off)
      .Value("BlendProbes", engine::ReflectionProbeUsage::BlendProbes)
      .Value("BlendProbesAndSkybox", engine::ReflectionProbeUsage::BlendProbesAndSkybox)
      .Value("Simple", engine::ReflectionProbeUsage::Simple);
  // Reading emission builds a new EmissionModule each time, holding only a handle to this system.
  // Two reads give two modules that write to the same emission, so `ps.emission.enabled = false`
  // takes effect although the module itself is temporary. The playback state (isPlaying,
  // isEmitting, particleCount, time) has getters only.
  ClassBuilder<ParticleSystem>(s, "ParticleSystem")
      .BaseClass<engine::Behaviour>()
      .Variable("duration", &ParticleSystem::duration)
      .Variable("loop", &ParticleSystem::loop)
      .Variable("playOnAwake", &ParticleSystem::playOnAwake)
      .Variable("startDelay", &ParticleSystem::startDelay)
      .Variable("startLifetime", &ParticleSystem::startLifetime)
      .Variable("startSpeed", &ParticleSystem::startSpeed)
      .Variable("startSize", &ParticleSystem::startSize)
      .Variable("startColor", &ParticleSystem::startColor)
      .Variable("gravityModifier", &ParticleSystem::gravityModifier)
      .Variable("shapeAngle", &ParticleSystem::shapeAngle)
      .Variable("maxParticles", &ParticleSystem::maxParticles)
      .Property("emission",
                [](ParticleSystem& ps) { return std::make_shared<EmissionModule>(EmissionModule{&ps}); })
      .Property("isPlaying", [](ParticleSystem& ps) { return ps.isPlaying(); })
      .Property("isEmitting", [](ParticleSystem& ps) { return ps.isEmitting(); })
      .Property("particleCount", [](ParticleSystem& ps) { return ps.particleCount(); })
      .Property("time", [](ParticleSystem& ps) { return ps.time(); })
      .Function("Play", &ParticleSystem::Play)
      .Function("Stop", &ParticleSystem::Stop)
      .Function("Clear", &ParticleSystem::Clear)
      .Function("Simulate", &ParticleSystem::Simulate)
      .Params({"seconds"})
      .Function("Emit", &ParticleSystem::Emit)
      .Params({"count"});
  // Getters and setters go through get(), so using a kept module after its system is destroyed
  // throws instead of returning stale values. burstCount has no setter; the list changes through
  // AddBurst and ClearBursts.
  ClassBuilder<EmissionModule>(s, "ParticleSystem.EmissionModule")
      .Property("enabled", [](EmissionModule& m) { return m.get().enabled; },
                [](EmissionModule& m, bool v) { m.get().enabled = v; })
      .Property("rateOverTime", [](EmissionModule& m) { return m.get().rateOverTime; },
                [](EmissionModule& m, float v) { m.get().rateOverTime = v; })
      .Property("burstCount", [](EmissionModule& m) { return static_cast<int>(m.get().bursts.size()); })
      .Function("AddBurst", &EmissionModule::AddBurst)
      .Params({"time", "count"})
      .Function("ClearBursts", &EmissionModule::ClearBursts);
  // Adds no members of its own; scripts see what the Renderer base offers.
  ClassBuilder<engine::ParticleSystemRenderer>(s, "ParticleSystemRenderer").BaseClass<engine::Renderer>();
}

}  // namespace lua
