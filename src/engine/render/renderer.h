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

class Renderer : public Behaviour {
 public:
  std::shared_ptr<Material> material;
  // Draw order across renderers: by the material's queue, then by sorting
  // layer and order (higher draws later, on top), then far to near.
  std::string sortingLayerName = "Default";
  int sortingOrder = 0;
  // The layer's place in the sorting-layer list ("Default" is 0).
  int sortingLayerID() const;

  // The drawn geometry's box in world space (zero box when nothing is drawn).
  virtual Bounds bounds() const = 0;
};

// The sorting layers renderers may name, in drawing order. A name not in the
// list sorts as "Default".
int SortingLayerIndex(const std::string& name);

}  // namespace engine
