#pragma once
// Shaders are C++ vertex programs registered by name. A program turns each
// mesh vertex into a shaded vertex: a view-space position, a displacement in
// screen pixels, a colour and a texture coordinate; the render device then
// clips, projects and rasterises with SDL_RenderGeometry.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/render/projection.h"

namespace engine {

class Mesh;
class Material;
class Texture2D;
class SceneLighting;

struct ShadedVertex {
  Vec3 view;       // view-space position
  Vec2 offset;     // screen pixels added after projection, x right, y up
  Rgba32 color;
  Vec2 uv;
};

// The screen vertex handed to SDL_RenderGeometry (same layout as SDL_Vertex):
// pixels from the top-left corner.
struct ScreenVertex {
  float x, y;
  Rgba32 color;
  float u, v;
};

struct ShaderInput {
  const Mesh& mesh;
  const Matrix4x4& model;
  const Material& material;
  const Projection& projection;
  // The lights reaching this mesh (scene meshes only); lit programs treat
  // null as no lights and no ambient, so they draw black.
  const SceneLighting* lighting = nullptr;
};

class Shader {
 public:
  using VertexProgram = void (*)(const ShaderInput& in, std::vector<ShadedVertex>& out);
  // The texture a draw samples (a shader may compose it from several of the
  // material's textures); null draws untextured.
  using TextureSource = std::shared_ptr<Texture2D> (*)(const Material& material);

  std::string name;
  int renderQueue;
  VertexProgram program;
  TextureSource texture;

  // The shader registered under `name`, or null.
  static const Shader* Find(const std::string& name);
};

}  // namespace engine
