/*
 * Turns the particles of a node's ParticleSystem into one mesh of quads facing the main camera.
 * Awake prepares the material and the mesh, LateUpdate empties and refills the mesh from the
 * system's current particles, and bounds reports on whatever the last refill left. When no
 * material was set, a soft white disc built on first use serves as the texture.
 */
#include <algorithm>
#include <cmath>

#include "engine/node.h"
#include "engine/particles/particle_system.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"

namespace engine {

namespace {
constexpr int kDiscSize = 32;
constexpr float kFadeFraction = 0.2f;  // particles fade out over this last part of their life
}

std::shared_ptr<Texture2D> DefaultParticleTexture() {
  // Made once: every particle material without a texture shares it.
  static const std::shared_ptr<Texture2D> disc = [] {
    std::vector<Rgba32> pixels(kDiscSize * kDiscSize);
    const float r = kDiscSize / 2.0f;
    for (int y = 0; y < kDiscSize; ++y)
      for (int x = 0; x < kDiscSize; ++x) {
        // Measured from the pixel's centre, 0 in the middle and 1 at the rim: pixel (16, 16) gives
        // about 0.044, hence an alpha of 249.
        const float d = std::hypot(x + 0.5f - r, y + 0.5f - r) / r;
        const float a = std::clamp(1.0f - d, 0.0f, 1.0f);
        pixels[y * kDiscSize + x] = {255, 255, 255, static_cast<uint8_t>(255 * std::sqrt(a))};
      }
    auto t = Texture2D::FromPixels(kDiscSize, kDiscSize, std::move(pixels));
    t->name = "Default-Particle";
    return t;
  }();
  return disc;
}

void ParticleSystemRenderer::Awake() {
  if (!material) {
    material = std::make_shared<Material>("UI/Default");
    material->SetMainTexture(DefaultParticleTexture());
  }
  mesh_.name = "Particles";
  mesh_.MarkDynamic();
}

void ParticleSystemRenderer::LateUpdate() {
  // Clearing comes before the early return, so a node that has lost its system shows no stale
  // particles.
  mesh_.Clear();
  const ParticleSystem* system = node()->GetComponent<ParticleSystem>();
  if (!system) return;
  Vec3 right{1, 0, 0}, up{0, 1, 0};
  if (const Camera* cam = Camera::main()) {
    right = cam->node()->right();
    up = cam->node()->up();
  }
  for (const Particle& p : system->particles()) {
    const float h = p.size * 0.5f;
    const Vec3 r = right * h, u = up * h;
    const int first = static_cast<int>(mesh_.vertices.size());
    mesh_.vertices.insert(mesh_.vertices.end(), {p.position - r - u, p.position + r - u, p.position + r + u,
                                                 p.position - r + u});
    mesh_.uv.insert(mesh_.uv.end(), {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    // A lifetime of zero or less counts as used up, which avoids the division and makes the
    // particle transparent.
    const float left = p.lifetime > 0 ? 1.0f - p.age / p.lifetime : 0.0f;
    Rgba32 c = p.color;
    // With a tenth of its life left a particle has 0.1 / 0.2, half its alpha; before the last
    // fifth the clamp leaves alpha whole.
    c.a = static_cast<uint8_t>(c.a * std::clamp(left / kFadeFraction, 0.0f, 1.0f));
    mesh_.colors.insert(mesh_.colors.end(), 4, c);
    // Both triangles run clockwise as the camera sees them.
    mesh_.triangles.insert(mesh_.triangles.end(), {first, first + 2, first + 1, first, first + 3, first + 2});
  }
}

Bounds ParticleSystemRenderer::bounds() const {
  if (mesh_.vertices.empty()) return {node()->position(), {0, 0, 0}};
  return mesh_.bounds();
}

}  // namespace engine
