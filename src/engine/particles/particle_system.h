#pragma once
// Particle systems: a system emits particles (a steady rate and timed bursts,
// after a start delay), gives each a start lifetime, size, colour and speed
// along the node's up axis within a cone, moves them under gravity and drops
// them when their lifetime ends. A ParticleSystemRenderer on the same node
// draws them as camera-facing textured quads.
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"

namespace engine {

struct ParticleBurst {
  float time = 0;  // seconds after the start delay, within the duration
  int count = 0;
};

// What the system emits; kept as a record so templates can carry it.
struct ParticleEmission {
  bool enabled = true;
  float rateOverTime = 10;  // particles per second
  std::vector<ParticleBurst> bursts;
};

struct Particle {
  Vec3 position;
  Vec3 velocity;
  float age = 0;
  float lifetime = 1;
  float size = 1;
  Rgba32 color;
};

class ParticleSystem final : public Behaviour {
 public:
  const char* TypeName() const override { return "ParticleSystem"; }

  float duration = 5;         // one cycle of emission, seconds
  bool loop = true;           // start the next cycle when one ends
  bool playOnAwake = true;
  float startDelay = 0;       // seconds from Play to the first emission
  float startLifetime = 2;
  float startSpeed = 2;       // along the node's up axis, within the cone
  float startSize = 0.3f;     // world units
  Rgba32 startColor{255, 255, 255, 255};
  float gravityModifier = 0;  // times 9.81 downwards
  float shapeAngle = 25;      // cone half-angle, degrees
  int maxParticles = 1000;    // emission stops at this many live particles
  uint32_t randomSeed = 1;    // same seed, same particles
  ParticleEmission emission;

  void Play();
  // Stops emitting; live particles run out their lifetime.
  void Stop();
  void Clear() { particles_.clear(); }
  // Advances the system by `seconds` at once (tests and previews).
  void Simulate(float seconds);
  // Emits `count` particles now, ignoring the delay.
  void Emit(int count);

  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return playing_ && emitting_; }
  // Seconds since Play, start delay included.
  float time() const { return static_cast<float>(time_); }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }

 protected:
  void Start() override;
  void Update() override;

 private:
  void Advance(float dt);
  void EmitOne();

  std::vector<Particle> particles_;
  std::mt19937 random_{1};
  bool playing_ = false, emitting_ = false;
  double time_ = 0;  // since Play
};

// Draws the ParticleSystem of its node: one quad per particle, facing the
// main camera, with the renderer's material ("UI/Default" and a soft round
// texture when none is set).
class ParticleSystemRenderer final : public Renderer {
 public:
  const char* TypeName() const override { return "ParticleSystemRenderer"; }

  const Mesh* drawnMesh() const override { return mesh_.vertices.empty() ? nullptr : &mesh_; }
  bool drawsInWorldSpace() const override { return true; }
  Bounds bounds() const override;

 protected:
  void Awake() override;
  void LateUpdate() override;

 private:
  Mesh mesh_;
};

// The soft white disc particles draw with when their material has no texture.
std::shared_ptr<class Texture2D> DefaultParticleTexture();

}  // namespace engine
