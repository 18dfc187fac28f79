#include "engine/particles/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/node.h"
#include "engine/player.h"

namespace engine {

namespace {
constexpr float kGravity = 9.81f;
constexpr float kPi = 3.14159265f;
// Shorter cycles would make a long frame walk through too many of them.
constexpr float kMinDuration = 0.05f;
// Frame times add up with rounding; a moment this close counts as reached.
constexpr double kTimeSlack = 1e-6;
// Simulate() moves particles in steps this long so gravity bends paths as in frames.
constexpr float kSimulateStep = 1.0f / 30.0f;
}  // namespace

void ParticleSystem::Start() {
  if (playOnAwake && !playing_) Play();
}

void ParticleSystem::Play() {
  random_.seed(randomSeed);
  playing_ = emitting_ = true;
  time_ = 0;
}

void ParticleSystem::Stop() { emitting_ = false; }

void ParticleSystem::Update() {
  Player* p = Player::Current();
  if (p) Advance(p->time().deltaTime);
}

void ParticleSystem::Simulate(float seconds) {
  if (!playing_) Play();
  const int steps = static_cast<int>(std::ceil(seconds / kSimulateStep - 1e-4f));
  for (int i = 0; i < steps; ++i) Advance(seconds / static_cast<float>(steps));
}

void ParticleSystem::Emit(int count) {
  for (int i = 0; i < count && particleCount() < maxParticles; ++i) EmitOne();
}

void ParticleSystem::EmitOne() {
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  const float theta = unit(random_) * std::clamp(shapeAngle, 0.0f, 180.0f) * kPi / 180.0f;
  const float phi = unit(random_) * 2 * kPi;
  const Vec3 local{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
  Particle particle;
  particle.position = node()->position();
  particle.velocity = node()->rotation().Rotate(local) * startSpeed;
  particle.lifetime = std::max(startLifetime, 0.0f);
  particle.size = startSize;
  particle.color = startColor;
  particles_.push_back(particle);
}

void ParticleSystem::Advance(float dt) {
  if (dt <= 0) return;
  const Vec3 fall{0, -kGravity * gravityModifier * dt, 0};
  for (Particle& particle : particles_) {
    particle.age += dt;
    particle.velocity = particle.velocity + fall;
    particle.position = particle.position + particle.velocity * dt;
  }
  std::erase_if(particles_, [](const Particle& particle) { return particle.age >= particle.lifetime; });
  if (!playing_) return;
  time_ += dt;
  if (emitting_ && emission.enabled) {
    // Emission time runs from the end of the start delay; walk this frame's
    // share of it cycle by cycle so bursts fire once per cycle. The rate's
    // count is taken from the cycle's clock, not summed per frame, so no
    // particle is lost to rounding.
    const double cycle = std::max(duration, kMinDuration);
    const double active = time_ - startDelay + kTimeSlack;
    // The frame that ends the delay starts emission at zero, bursts at 0 included.
    const double before = time_ - dt - startDelay;
    double from = before <= 0 ? 0.0 : before + kTimeSlack;
    while (from < active) {
      const double cycleStart = std::floor(from / cycle) * cycle;
      if (!loop && cycleStart >= cycle - kTimeSlack) {
        emitting_ = false;
        break;
      }
      const double to = std::min(active, cycleStart + cycle);
      for (const ParticleBurst& burst : emission.bursts) {
        const double at = cycleStart + burst.time;
        if (at >= from && at < to) Emit(burst.count);
      }
      const double rate = std::max(emission.rateOverTime, 0.0f);
      Emit(static_cast<int>(std::floor(rate * (to - cycleStart)) - std::floor(rate * (from - cycleStart))));
      from = to;
    }
  } else if (emitting_ && !loop && time_ - startDelay >= duration) {
    emitting_ = false;
  }
  if (!emitting_ && particles_.empty()) playing_ = false;
}

}  // namespace engine
