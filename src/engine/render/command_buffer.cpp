/*
 * Appends draws in call order, dropping those without a mesh or material, so FrameRenderer can
 * dereference both unchecked.
 */
#include "engine/render/command_buffer.h"

namespace engine {

void CommandBuffer::DrawMesh(std::shared_ptr<Mesh> mesh, const Matrix4x4& matrix, std::shared_ptr<Material> material) {
  if (!mesh || !material) return;
  draws_.push_back({std::move(mesh), matrix, std::move(material)});
}

}  // namespace engine
