#pragma once
// Draws a mesh at its node's transform as part of the scene.
#include <memory>

#include "engine/component.h"

namespace engine {

class Mesh;
class Material;

class MeshRenderer final : public Behaviour {
 public:
  const char* TypeName() const override { return "MeshRenderer"; }
  std::shared_ptr<Mesh> mesh;
  std::shared_ptr<Material> material;
};

}  // namespace engine
