#pragma once
// Draws a mesh at its node's transform as part of the scene: its own `mesh`
// when set, else the mesh of the node's MeshFilter.
#include <memory>

#include "engine/render/renderer.h"

namespace engine {

class Mesh;

class MeshRenderer final : public Renderer {
 public:
  const char* TypeName() const override { return "MeshRenderer"; }
  std::shared_ptr<Mesh> mesh;

  const Mesh* drawnMesh() const override;
  Bounds bounds() const override;
};

}  // namespace engine
