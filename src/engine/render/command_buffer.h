#pragma once
// Recorded draw calls that a camera executes at a point of its frame.
#include <memory>
#include <string>
#include <vector>

#include "engine/render/matrix.h"

namespace engine {

class Mesh;
class Material;

class CommandBuffer {
 public:
  struct DrawCall {
    std::shared_ptr<Mesh> mesh;
    Matrix4x4 matrix;
    std::shared_ptr<Material> material;
  };

  std::string name;

  // The mesh is drawn as it is when the buffer runs, not as it was recorded.
  void DrawMesh(std::shared_ptr<Mesh> mesh, const Matrix4x4& matrix, std::shared_ptr<Material> material);
  // Forgets every recorded command.
  void Clear() { draws_.clear(); }
  size_t sizeInCommands() const { return draws_.size(); }
  const std::vector<DrawCall>& draws() const { return draws_; }

 private:
  std::vector<DrawCall> draws_;
};

}  // namespace engine
