#pragma once
// Holds the mesh a node's MeshRenderer draws.
#include <memory>

#include "engine/component.h"

namespace engine {

class Mesh;

class MeshFilter final : public Component {
 public:
  const char* TypeName() const override { return "MeshFilter"; }
  std::shared_ptr<Mesh> mesh;
};

}  // namespace engine
