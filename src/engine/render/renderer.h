#pragma once
// Renderers draw something at their node's transform as part of the scene.
// A renderer draws with one material; `materials` is that one as a list, for
// scripts written against renderers with several.
#include <memory>
#include <string>

#include "engine/component.h"
#include "engine/render/mesh.h"

namespace engine {

class Material;

// How a renderer takes light and reflections from probes. The desktop
// renderer has no probes: the settings are kept for scripts and templates.
enum class LightProbeUsage { Off = 0, BlendProbes = 1, UseProxyVolume = 2, CustomProvided = 4 };
enum class ReflectionProbeUsage { Off = 0, BlendProbes = 1, BlendProbesAndSkybox = 2, Simple = 3 };

class Renderer : public Behaviour {
 public:
  std::shared_ptr<Material> material;
  // Draw order across renderers: by the material's queue, then by sorting
  // layer and order (higher draws later, on top), then far to near.
  std::string sortingLayerName = "Default";
  int sortingOrder = 0;
  // The layer's place in the sorting-layer list ("Default" is 0).
  int sortingLayerID() const;
  LightProbeUsage lightProbeUsage = LightProbeUsage::BlendProbes;
  ReflectionProbeUsage reflectionProbeUsage = ReflectionProbeUsage::BlendProbes;

  // The mesh drawn this frame, or null.
  virtual const Mesh* drawnMesh() const { return nullptr; }
  // True when the drawn mesh is already in world space (particles), so the
  // node's transform is not applied again.
  virtual bool drawsInWorldSpace() const { return false; }

  // The drawn geometry's box in world space (zero box when nothing is drawn).
  virtual Bounds bounds() const = 0;
};

// The sorting layers renderers may name, in drawing order. A name not in the
// list sorts as "Default".
int SortingLayerIndex(const std::string& name);

}  // namespace engine
