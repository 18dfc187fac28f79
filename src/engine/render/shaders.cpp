// The built-in shaders. Every program places the mesh vertices in view
// space; the HUD programs add the second texture channel as a displacement in
// screen pixels so overhead text stays upright and unscaled by distance.
#include <algorithm>

#include "engine/render/lighting.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/shader.h"
#include "engine/render/texture.h"

namespace engine {
namespace {

constexpr Rgba32 kWhite{255, 255, 255, 255};

Rgba32 Modulate(Rgba32 a, ColorF tint) {
  auto ch = [](uint8_t v, float t) {
    float s = v * std::clamp(t, 0.0f, 1.0f);
    return static_cast<uint8_t>(s + 0.5f);
  };
  return {ch(a.r, tint.r), ch(a.g, tint.g), ch(a.b, tint.b), ch(a.a, tint.a)};
}

struct ProgramTraits {
  bool pixelOffset;  // uv2 is a screen displacement (HUD)
  bool tint;         // multiply by the material's "_Color"
};

template <ProgramTraits T>
void Program(const ShaderInput& in, std::vector<ShadedVertex>& out) {
  const Mesh& mesh = in.mesh;
  const size_t n = mesh.vertices.size();
  out.resize(n);
  const bool identity = in.model.isIdentity();
  const Matrix4x4 modelView = in.projection.worldToView * in.model;
  const Vec2 uvScale = in.material.mainTextureScale, uvOffset = in.material.mainTextureOffset;
  const bool plainUv = uvScale == Vec2{1, 1} && uvOffset == Vec2{0, 0};
  const float reverseY = T.pixelOffset ? in.material.GetFloat("_ReverseY", 1.0f) : 1.0f;
  const ColorF tint = T.tint ? in.material.color() : ColorF{1, 1, 1, 1};
  const bool hasUv = mesh.uv.size() >= n, hasUv2 = mesh.uv2.size() >= n, hasColor = mesh.colors.size() >= n;
  // HUD quads repeat their anchor four times: project each distinct anchor once.
  Vec3 lastWorld{}, lastView{};
  bool haveLast = false;
  for (size_t i = 0; i < n; ++i) {
    ShadedVertex& o = out[i];
    const Vec3 p = mesh.vertices[i];
    if (!haveLast || !(p == lastWorld)) {
      lastWorld = p;
      lastView = identity ? in.projection.worldToView.MultiplyPoint3x4(p) : modelView.MultiplyPoint3x4(p);
      haveLast = true;
    }
    o.view = lastView;
    if (T.pixelOffset && hasUv2) o.offset = {mesh.uv2[i].x, mesh.uv2[i].y * reverseY};
    else o.offset = {0, 0};
    Rgba32 c = hasColor ? mesh.colors[i] : kWhite;
    o.color = T.tint ? Modulate(c, tint) : c;
    Vec2 uv = hasUv ? mesh.uv[i] : Vec2{0, 0};
    o.uv = plainUv ? uv : Vec2{uv.x * uvScale.x + uvOffset.x, uv.y * uvScale.y + uvOffset.y};
  }
}

std::shared_ptr<Texture2D> MainTexture(const Material& m) { return m.mainTexture(); }
std::shared_ptr<Texture2D> NoTexture(const Material&) { return nullptr; }

// The main page's colour with the alpha page's red channel as alpha (atlases
// split into a colour page and an alpha page). The composed page is cached on
// the material and redone when either page changes.
std::shared_ptr<Texture2D> MainWithAlphaPage(const Material& m) {
  auto main = m.mainTexture();
  auto alpha = m.GetTexture("_MainAlpha");
  if (!main || !alpha || alpha == main) return main;
  Material::DerivedTexture& cache = m.derivedTexture();
  if (cache.result && cache.a.lock() == main && cache.b.lock() == alpha && cache.versionA == main->version() &&
      cache.versionB == alpha->version())
    return cache.result;
  auto composed = std::make_shared<Texture2D>(main->width(), main->height());
  composed->name = main->name;
  composed->filterMode = main->filterMode;
  std::vector<Rgba32> px = main->GetPixels();
  for (int y = 0; y < main->height(); ++y)
    for (int x = 0; x < main->width(); ++x) {
      // The alpha page may have another size; sample it at the same place.
      int ax = alpha->width() == main->width() ? x : x * alpha->width() / std::max(1, main->width());
      int ay = alpha->height() == main->height() ? y : y * alpha->height() / std::max(1, main->height());
      px[static_cast<size_t>(y) * static_cast<size_t>(main->width()) + static_cast<size_t>(x)].a =
          alpha->GetPixel(ax, ay).r;
    }
  composed->SetPixels(std::move(px));
  cache = {main, alpha, main->version(), alpha->version(), composed};
  return composed;
}

std::shared_ptr<Texture2D> HudSpriteTexture(const Material& m) {
  return m.IsKeywordEnabled("MAIN_ALPHA_ON") ? MainWithAlphaPage(m) : m.mainTexture();
}

// Per-vertex diffuse lighting: ambient plus each selected light by the
// angle between the surface and the light (point lights fading out over
// their range), times the vertex colour and the material's "_Color", then
// fog by view depth. A mesh without normals is lit as if it faced the camera.
void LitProgram(const ShaderInput& in, std::vector<ShadedVertex>& out) {
  const Mesh& mesh = in.mesh;
  const size_t n = mesh.vertices.size();
  out.resize(n);
  const Matrix4x4 modelView = in.projection.worldToView * in.model;
  const ColorF tint = in.material.color();
  const bool hasUv = mesh.uv.size() >= n, hasColor = mesh.colors.size() >= n, hasNormals = mesh.normals.size() >= n;
  const Vec2 uvScale = in.material.mainTextureScale, uvOffset = in.material.mainTextureOffset;
  const SceneLighting* lit = in.lighting;
  // The view's forward in world space, to stand in for missing normals.
  const Vec3 viewBack{-in.projection.worldToView.m[2][0], -in.projection.worldToView.m[2][1],
                      -in.projection.worldToView.m[2][2]};
  for (size_t i = 0; i < n; ++i) {
    ShadedVertex& o = out[i];
    const Vec3 p = mesh.vertices[i];
    o.view = modelView.MultiplyPoint3x4(p);
    o.offset = {0, 0};
    const Vec3 world = in.model.MultiplyPoint3x4(p);
    Vec3 normal = viewBack;
    if (hasNormals) {
      const Vec3 local = mesh.normals[i];
      const Matrix4x4& m = in.model;
      normal = {m.m[0][0] * local.x + m.m[0][1] * local.y + m.m[0][2] * local.z,
                m.m[1][0] * local.x + m.m[1][1] * local.y + m.m[1][2] * local.z,
                m.m[2][0] * local.x + m.m[2][1] * local.y + m.m[2][2] * local.z};
      const float len = normal.Length();
      if (len > 0) normal = normal * (1.0f / len);
    }
    ColorF light{0, 0, 0, 1};
    if (lit) {
      light = lit->ambient;
      for (const LightSample* s : lit->selected) {
        float share;
        if (s->directional) {
          share = std::max(0.0f, -normal.Dot(s->direction));
        } else {
          const Vec3 toLight = s->position - world;
          const float d = toLight.Length();
          if (d >= s->range) continue;
          const float fade = 1 - d / s->range;
          share = d > 0 ? std::max(0.0f, normal.Dot(toLight * (1.0f / d))) * fade * fade : fade * fade;
        }
        light.r += s->color.r * share;
        light.g += s->color.g * share;
        light.b += s->color.b * share;
      }
    }
    const Rgba32 c = hasColor ? mesh.colors[i] : kWhite;
    ColorF lit3{c.r / 255.0f * tint.r * light.r, c.g / 255.0f * tint.g * light.g, c.b / 255.0f * tint.b * light.b,
                c.a / 255.0f * tint.a};
    if (lit && lit->fog) {
      const float f = FogFactor(lit->settings, o.view.z);
      const ColorF fc = lit->settings.fogColor;
      lit3 = {fc.r + (lit3.r - fc.r) * f, fc.g + (lit3.g - fc.g) * f, fc.b + (lit3.b - fc.b) * f, lit3.a};
    }
    o.color = lit3.ToRgba32();
    const Vec2 uv = hasUv ? mesh.uv[i] : Vec2{0, 0};
    o.uv = {uv.x * uvScale.x + uvOffset.x, uv.y * uvScale.y + uvOffset.y};
  }
}

constexpr ProgramTraits kHud{true, false};
constexpr ProgramTraits kTinted{false, true};

const Shader kShaders[] = {
    {"Unlit/HUDSprite", 3000, &Program<kHud>, &HudSpriteTexture},
    {"Unlit/HUDFont", 3000, &Program<kHud>, &MainTexture},
    {"Unlit/FillSolid", 3000, &Program<kTinted>, &NoTexture},
    {"Unlit/Transparent Colored MainAlpha", 3000, &Program<kTinted>, &MainWithAlphaPage},
    {"UI/Default", 3000, &Program<kTinted>, &MainTexture},
    {"Unlit/Color", 2000, &Program<kTinted>, &NoTexture},
    {"Standard", 2000, &LitProgram, &MainTexture},
    {"Mobile/Diffuse", 2000, &LitProgram, &MainTexture},
};

}  // namespace

const Shader* Shader::Find(const std::string& name) {
  for (const Shader& s : kShaders)
    if (s.name == name) return &s;
  return nullptr;
}

}  // namespace engine
