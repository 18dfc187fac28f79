// Cameras, lights, renderers, meshes, materials, shaders and the render and
// quality settings, for scripts.
#include <stdexcept>

#include "engine/node.h"
#include "engine/player.h"
#include "engine/render/camera.h"
#include "engine/render/frame_renderer.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/shader.h"
#include "engine/render/texture.h"
#include "lua/class_builder.h"
#include "lua/platform_lua.h"

namespace lua {
namespace {

using engine::ColorF;
using engine::Vec3;

// Binds the rendering side for scripts: value types, meshes, materials, shaders, cameras, lights,
// renderers and the render and quality settings. Small registration functions handle one area
// each, and the public function at the end runs them in turn. Objects such as meshes and materials
// are held through shared pointers, while shaders are wrapped without ownership. Settings belong
// to the current frame renderer, which this helper looks up on each access, raising a script error
// when no player is running. Enum setters take plain numbers and check their range before casting.
engine::FrameRenderer& Renderer() { return Running(engine::FrameRenderer::Current()); }

// Shaders are static programs; Lua holds them without owning them.
std::shared_ptr<engine::Shader> ShaderRef(const engine::Shader* s) {
  // A null shader must stay an empty pointer, so that Shader.Find gives nil for an unknown name
  // and not a wrapper around nothing.
  if (!s) return nullptr;
  // The deleter does nothing, because letting the last script reference go must not free a static
  // program. Each call makes its own reference count for the same shader, which works only because
  // none of them deletes it. The const_cast is needed since the class is bound through non-const
  // references.
  return std::shared_ptr<engine::Shader>(const_cast<engine::Shader*>(s), [](engine::Shader*) {});
}

// Maps channels from 0 to 255 onto 0 to 1, so 51 becomes 0.2. The float divisor matters: dividing
// whole numbers would turn everything below 255 into 0. The camera's background setter converts
// the other way with ToRgba32.
ColorF ToColorF(engine::Rgba32 c) { return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f}; }

// Scripts see all six names, but CreatePrimitive builds only Cube, Plane and Quad. The numbers are
// fixed explicitly because they cross into scripts and appear in its error message.
enum class PrimitiveType { Sphere = 0, Capsule = 1, Cylinder = 2, Cube = 3, Plane = 4, Quad = 5 };

// A node with a MeshFilter and a lit MeshRenderer drawing the shape.
engine::Node* CreatePrimitive(PrimitiveType type) {
  std::shared_ptr<engine::Mesh> mesh;
  switch (type) {
    case PrimitiveType::Cube: mesh = engine::Mesh::CreateCube(1); break;
    case PrimitiveType::Plane: mesh = engine::Mesh::CreatePlane(10, 10); break;
    case PrimitiveType::Quad: mesh = engine::Mesh::CreateQuad(1, 1); break;
    default:
      // Thrown before the node is created, so a refused shape leaves nothing behind in the scene.
      // Asking for Sphere ends the message with "(got 0)".
      throw std::runtime_error("only Cube, Plane and Quad primitives exist (got " +
                               std::to_string(static_cast<int>(type)) + ")");
  }
  // The node takes its name from the mesh, so the mesh has to exist first.
  engine::Node* node = engine::Node::Create(mesh->name);
  node->AddComponent<engine::MeshFilter>()->mesh = mesh;
  // Each primitive gets a material of its own, so recolouring one through its renderer does not
  // change the others.
  node->AddComponent<engine::MeshRenderer>()->material = std::make_shared<engine::Material>("Standard");
  return node;
}

void RegisterValues(State& s) {
  // Extents are half the size: extents of (1, 2, 3) give a size of (2, 4, 6). Size, min and max
  // are derived and have no setter, so scripts resize a box by writing extents.
  ClassBuilder<engine::Bounds>(s, "Bounds")
      .Variable("center", &engine::Bounds::center)
      .Variable("extents", &engine::Bounds::extents)
      .Property("size", [](engine::Bounds& b) { return b.extents * 2.0f; })
      .Property("min", [](engine::Bounds& b) { return b.min(); })
      .Property("max", [](engine::Bounds& b) { return b.max(); })
      .Method("Contains", [](engine::Bounds& b, Vec3 p) {
        // Both ends count as inside, and a point has to pass on all three axes. In a box reaching
        // from -1 to 1, x = 1 is inside and x = 1.01 is not.
        const Vec3 lo = b.min(), hi = b.max();
        return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
      });
  ClassBuilder<engine::ViewRay>(s, "Ray")
      .New([](Vec3 origin, Vec3 direction) {
        const float len = direction.Length();
        // Written as a negated test so that a NaN length is refused too, since NaN fails every
        // comparison and would slip past len <= 0. It also keeps the division below from dividing
        // by zero.
        if (!(len > 0)) throw std::runtime_error("a ray needs a direction that is not zero");
        // The direction is scaled to length 1: (0, 0, 4) has length 4 and becomes (0, 0, 1). This
        // happens only at construction; assigning direction later writes the field as given.
        return std::make_shared<engine::ViewRay>(engine::ViewRay{origin, direction * (1.0f / len)});
      })
      .Variable("origin", &engine::ViewRay::origin)
      .Variable("direction", &engine::ViewRay::direction)
      .Method("GetPoint", [](engine::ViewRay& r, float d) { return r.GetPoint(d); });
}

void RegisterMeshesAndMaterials(State& s) {
  // Find returns nil for an unknown name and leaves the decision to the script, unlike the
  // Material constructor, which raises an error.
  ClassBuilder<engine::Shader>(s, "Shader")
      .StaticFunction("Find", [](const std::string& name) { return ShaderRef(engine::Shader::Find(name)); })
      .Property("name", [](engine::Shader& sh) { return sh.name; })
      .Property("renderQueue", [](engine::Shader& sh) { return sh.renderQueue; });
  ClassBuilder<engine::Material>(s, "Material")
      .New([](const std::string& shaderName) {
        // Looked up only to check that the name exists; the material is then built from the name
        // and not from the pointer found here.
        if (!engine::Shader::Find(shaderName)) throw std::runtime_error("no shader named '" + shaderName + "'");
        return std::make_shared<engine::Material>(shaderName);
      })
      .Property("name", [](engine::Material& m) { return m.name; },
                [](engine::Material& m, std::string v) { m.name = std::move(v); })
      .Property("shader", [](engine::Material& m) { return ShaderRef(m.shader()); },
                [](engine::Material& m, std::shared_ptr<engine::Shader> sh) {
                  // The next line reads the shader's name, so nil has to be stopped here. Only
                  // that name is passed on, and the material resolves its shader from it.
                  if (!sh) throw std::runtime_error("a material needs a shader");
                  m.SetShader(sh->name);
                })
      .Property("color", [](engine::Material& m) { return m.color(); },
                [](engine::Material& m, ColorF c) { m.SetColor(c); })
      .Property("mainTexture", [](engine::Material& m) { return m.mainTexture(); },
                [](engine::Material& m, std::shared_ptr<engine::Texture2D> t) { m.SetMainTexture(std::move(t)); })
      .Variable("mainTextureOffset", &engine::Material::mainTextureOffset)
      .Variable("mainTextureScale", &engine::Material::mainTextureScale)
      .Variable("renderQueue", &engine::Material::renderQueue)
      .Method("SetColor", [](engine::Material& m, const std::string& k, ColorF c) { m.SetColor(k, c); })
      .Method("GetColor", [](engine::Material& m, const std::string& k) { return m.GetColor(k); })
      .Method("SetFloat", [](engine::Material& m, const std::string& k, float v) { m.SetFloat(k, v); })
      .Method("GetFloat", [](engine::Material& m, const std::string& k) { return m.GetFloat(k); })
      .Method("HasProperty", [](engine::Material& m, const std::string& k) {
        // Floats and textures have direct tests, while colours are probed by asking for the key
        // with a fallback of -1. A missing colour returns that fallback and fails the test, and a
        // stored black has red 0 and passes. This relies on stored colours not having a negative
        // red.
        return m.HasFloat(k) || m.HasTexture(k) || m.GetColor(k, {-1, -1, -1, -1}).r >= 0;
      })
      .Method("SetTexture", [](engine::Material& m, const std::string& k, std::shared_ptr<engine::Texture2D> t) {
        m.SetTexture(k, std::move(t));
      })
      .Method("GetTexture", [](engine::Material& m, const std::string& k) { return m.GetTexture(k); })
      .Method("EnableKeyword", [](engine::Material& m, const std::string& k) { m.EnableKeyword(k); })
      .Method("DisableKeyword", [](engine::Material& m, const std::string& k) { m.DisableKeyword(k); })
      .Method("IsKeywordEnabled", [](engine::Material& m, const std::string& k) { return m.IsKeywordEnabled(k); });
  // The vertex data is bound field by field, so assigning vertices or triangles does not refresh
  // normals; scripts call RecalculateNormals for that. Note that colors32 maps to the field called
  // colors.
  ClassBuilder<engine::Mesh>(s, "Mesh")
      .New([] { return std::make_shared<engine::Mesh>(); })
      .Property("name", [](engine::Mesh& m) { return m.name; },
                [](engine::Mesh& m, std::string v) { m.name = std::move(v); })
      .Variable("vertices", &engine::Mesh::vertices)
      .Variable("triangles", &engine::Mesh::triangles)
      .Variable("uv", &engine::Mesh::uv)
      .Variable("colors32", &engine::Mesh::colors)
      .Variable("normals", &engine::Mesh::normals)
      .Property("vertexCount", [](engine::Mesh& m) { return static_cast<int>(m.vertexCount()); })
      .Property("bounds", [](engine::Mesh& m) { return m.bounds(); })
      .Method("RecalculateNormals", [](engine::Mesh& m) { m.RecalculateNormals(); })
      .Method("Clear", [](engine::Mesh& m) { m.Clear(); });
}

void RegisterCameraAndLight(State& s) {
  EnumBuilder<engine::LightType>(s, "LightType")
      .Value("Spot", engine::LightType::Spot)
      .Value("Directional", engine::LightType::Directional)
      .Value("Point", engine::LightType::Point);
  // The background colour is stored with channels from 0 to 255 but shown to scripts as floats, so
  // it is converted in both directions and a value read back may differ slightly from the one
  // written.
  ClassBuilder<engine::Camera>(s, "Camera")
      .BaseClass<engine::Behaviour>()
      .StaticProperty("main", [] { return engine::Camera::main(); })
      .StaticProperty("allCameras", [] {
        // GetAllCameras fills a list passed by reference. The entries are raw pointers, so the
        // list a script gets does not keep any camera alive.
        std::vector<engine::Camera*> all;
        engine::Camera::GetAllCameras(all);
        return all;
      })
      .Variable("fieldOfView", &engine::Camera::fieldOfView)
      .Variable("orthographic", &engine::Camera::orthographic)
      .Variable("orthographicSize", &engine::Camera::orthographicSize)
      .Variable("nearClipPlane", &engine::Camera::nearClipPlane)
      .Variable("farClipPlane", &engine::Camera::farClipPlane)
      .Variable("depth", &engine::Camera::depth)
      .Variable("cullingMask", &engine::Camera::cullingMask)
      .Variable("clearColor", &engine::Camera::clearColor)
      .Property("backgroundColor", [](engine::Camera& c) { return ToColorF(c.backgroundColor); },
                [](engine::Camera& c, ColorF v) { c.backgroundColor = v.ToRgba32(); })
      .Property("pixelWidth", [](engine::Camera& c) { return c.pixelWidth(); })
      .Property("pixelHeight", [](engine::Camera& c) { return c.pixelHeight(); })
      .Property("aspect", [](engine::Camera& c) { return c.aspect(); })
      .Method("WorldToScreenPoint", [](engine::Camera& c, Vec3 p) { return c.WorldToScreenPoint(p); })
      .Method("ScreenToWorldPoint", [](engine::Camera& c, Vec3 p) { return c.ScreenToWorldPoint(p); })
      .Method("WorldToViewportPoint", [](engine::Camera& c, Vec3 p) { return c.WorldToViewportPoint(p); })
      .Method("ViewportToWorldPoint", [](engine::Camera& c, Vec3 p) { return c.ViewportToWorldPoint(p); })
      .Method("ScreenPointToRay", [](engine::Camera& c, Vec3 p) { return c.ScreenPointToRay(p); });
  ClassBuilder<engine::Light>(s, "Light")
      .BaseClass<engine::Behaviour>()
      .Property("type", [](engine::Light& l) { return l.type; },
                [](engine::Light& l, int v) {
                  // The three light types take the numbers 0 to 2. Passing -1 or 3 throws and
                  // leaves the type as it was.
                  if (v < 0 || v > 2) throw std::runtime_error("no light type " + std::to_string(v));
                  l.type = static_cast<engine::LightType>(v);
                })
      .Variable("color", &engine::Light::color)
      .Variable("intensity", &engine::Light::intensity)
      .Variable("range", &engine::Light::range)
      .Variable("cullingMask", &engine::Light::cullingMask);
}

void RegisterRenderers(State& s) {
  // Both material and sharedMaterial name the same field, so reading either one makes no private
  // copy, and a change to the material shows on every renderer that holds it. The isVisible
  // property means enabled with a material set; it does not test whether a camera sees the object.
  ClassBuilder<engine::Renderer>(s, "Renderer")
      .BaseClass<engine::Behaviour>()
      .Variable("material", &engine::Renderer::material)
      .Variable("sharedMaterial", &engine::Renderer::material)
      .Property("materials",
                [](engine::Renderer& r) {
                  // Presents the single material as a list with one entry, or none when it is
                  // unset. The list is built afresh on each read, so editing it has no effect
                  // until it is assigned back.
                  std::vector<std::shared_ptr<engine::Material>> out;
                  if (r.material) out.push_back(r.material);
                  return out;
                },
                [](engine::Renderer& r, std::vector<std::shared_ptr<engine::Material>> v) {
                  // Checked before anything is written, so a list of two leaves the current
                  // material alone. An empty list clears the material.
                  if (v.size() > 1) throw std::runtime_error("a renderer draws with one material, not " +
                                                             std::to_string(v.size()));
                  r.material = v.empty() ? nullptr : v.front();
                })
      .Variable("sortingLayerName", &engine::Renderer::sortingLayerName)
      .Property("sortingLayerID", [](engine::Renderer& r) { return r.sortingLayerID(); })
      .Variable("sortingOrder", &engine::Renderer::sortingOrder)
      .Variable("lightProbeUsage", &engine::Renderer::lightProbeUsage)
      .Variable("reflectionProbeUsage", &engine::Renderer::reflectionProbeUsage)
      .Property("bounds", [](engine::Renderer& r) { return r.bounds(); })
      .Property("isVisible", [](engine::Renderer& r) { return r.isActiveAndEnabled() && r.material != nullptr; });
  // Adds no members of its own; material, sorting and bounds come from the Renderer class
  // registered just above.
  ClassBuilder<engine::MeshRenderer>(s, "MeshRenderer").BaseClass<engine::Renderer>();
  // As with materials on a renderer, mesh and sharedMesh are one field, so edits to the mesh reach
  // every filter that shares it.
  ClassBuilder<engine::MeshFilter>(s, "MeshFilter")
      .BaseClass<engine::Component>()
      .Variable("mesh", &engine::MeshFilter::mesh)
      .Variable("sharedMesh", &engine::MeshFilter::mesh);
  EnumBuilder<PrimitiveType>(s, "PrimitiveType")
      .Value("Sphere", PrimitiveType::Sphere)
      .Value("Capsule", PrimitiveType::Capsule)
      .Value("Cylinder", PrimitiveType::Cylinder)
      .Value("Cube", PrimitiveType::Cube)
      .Value("Plane", PrimitiveType::Plane)
      .Value("Quad", PrimitiveType::Quad);
  // Binds Node under the name GameObject with just this one static function. It passes a plain
  // function pointer where most other entries use lambdas.
  ClassBuilder<engine::Node>(s, "GameObject").StaticFunction("CreatePrimitive", &CreatePrimitive);
}

void RegisterSettings(State& s) {
  EnumBuilder<engine::FogMode>(s, "FogMode")
      .Value("Linear", engine::FogMode::Linear)
      .Value("Exponential", engine::FogMode::Exponential);
  // Every getter and setter calls Renderer() anew, so nothing is cached between calls and a change
  // applies to the renderer that is current at that moment.
  StaticLibraryBuilder(s, "RenderSettings")
      .StaticProperty("ambientLight", [] { return Renderer().renderSettings().ambientLight; },
                      [](ColorF c) { Renderer().renderSettings().ambientLight = c; })
      .StaticProperty("fog", [] { return Renderer().renderSettings().fog; },
                      [](bool v) { Renderer().renderSettings().fog = v; })
      .StaticProperty("fogColor", [] { return Renderer().renderSettings().fogColor; },
                      [](ColorF c) { Renderer().renderSettings().fogColor = c; })
      .StaticProperty("fogMode", [] { return Renderer().renderSettings().fogMode; },
                      [](int v) {
                        // Fog modes are numbered from 1, unlike the light types, so 0 is refused
                        // here along with anything above 2.
                        if (v != 1 && v != 2) throw std::runtime_error("no fog mode " + std::to_string(v));
                        Renderer().renderSettings().fogMode = static_cast<engine::FogMode>(v);
                      })
      .StaticProperty("fogDensity", [] { return Renderer().renderSettings().fogDensity; },
                      [](float v) { Renderer().renderSettings().fogDensity = v; })
      .StaticProperty("fogStartDistance", [] { return Renderer().renderSettings().fogStartDistance; },
                      [](float v) { Renderer().renderSettings().fogStartDistance = v; })
      .StaticProperty("fogEndDistance", [] { return Renderer().renderSettings().fogEndDistance; },
                      [](float v) { Renderer().renderSettings().fogEndDistance = v; });
  // The names can be read without a running player because they come from a static function, while
  // the other entries need the current renderer. A negative pixelLightCount is stored as 0 and has
  // no upper limit here. Anti-aliasing and shadows have no setter.
  StaticLibraryBuilder(s, "QualitySettings")
      .StaticProperty("names", [] { return engine::QualitySettings::names(); })
      .StaticFunction("GetQualityLevel", [] { return Renderer().qualitySettings().GetQualityLevel(); })
      .StaticFunction("SetQualityLevel", [](int level, std::optional<bool>) {
        // Only the level is used. The unnamed optional flag lets scripts pass a second argument,
        // which is ignored.
        Renderer().qualitySettings().SetQualityLevel(level);
      })
      .StaticProperty("pixelLightCount", [] { return Renderer().qualitySettings().pixelLightCount; },
                      [](int v) { Renderer().qualitySettings().pixelLightCount = v < 0 ? 0 : v; })
      .StaticProperty("antiAliasing", [] { return Renderer().qualitySettings().antiAliasing; })
      .StaticProperty("shadows", [] { return Renderer().qualitySettings().current().shadows; });
}

}  // namespace

void RegisterRenderClasses(State& s) {
  RegisterValues(s);
  RegisterMeshesAndMaterials(s);
  RegisterCameraAndLight(s);
  RegisterRenderers(s);
  RegisterSettings(s);
}

}  // namespace lua
