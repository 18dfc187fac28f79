#pragma once
// The render target of a frame: an SDL renderer (the window's, or a software
// renderer over a memory surface for headless runs). SDL stays in the .cpp.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math.h"
#include "engine/render/shader.h"

struct SDL_Renderer;

namespace engine {

class Mesh;
class Material;
class Texture2D;

class RenderDevice {
 public:
  // A software renderer drawing into memory; needs no video driver. Null and
  // a log line when it cannot be made.
  static std::unique_ptr<RenderDevice> CreateSoftware(int width, int height);
  // Draws through an existing renderer (a window's); the caller keeps it.
  static std::unique_ptr<RenderDevice> ForRenderer(SDL_Renderer* renderer);
  ~RenderDevice();

  int width() const;
  int height() const;
  void Clear(Rgba32 color);

  // Draws a mesh with its material's shader as seen through `projection`.
  void DrawMesh(const Mesh& mesh, const Matrix4x4& model, const Material& material, const Projection& projection);
  // Draws screen vertices (pixels from the top-left) as indexed triangles.
  void DrawGeometry(const Texture2D* texture, const ScreenVertex* vertices, int vertexCount, const int* indices,
                    int indexCount);
  // Limits drawing to a rectangle in pixels from the top-left; `Reset` lifts it.
  void SetClipRect(int x, int y, int w, int h);
  void ResetClipRect();

  // Geometry draws issued since the device was made (frame statistics take differences).
  long long drawCalls() const { return drawCalls_; }

  // Carries out every queued draw now (SDL batches them until needed).
  void Flush();

  // The pixels drawn so far this frame, bottom row first.
  std::shared_ptr<Texture2D> ReadPixels() const;

 private:
  struct Impl;
  explicit RenderDevice(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
  // Scratch space reused across draws so steady frames do not allocate.
  std::vector<ShadedVertex> shaded_;
  std::vector<ScreenVertex> screen_;
  std::vector<int> indices_;
  long long drawCalls_ = 0;
};

// Clips triangles against the near plane, drops those beyond the far plane
// and, with `cullBack`, those facing away (front faces wind clockwise on
// screen), then projects to pixels from the top-left. Indices that point
// outside the vertex list drop their triangle. `depths`, when given,
// receives each output triangle's mean view depth.
void ProjectTriangles(const std::vector<ShadedVertex>& vertices, const int32_t* indices, size_t indexCount,
                      const Projection& projection, bool cullBack, std::vector<ScreenVertex>& outVertices,
                      std::vector<int>& outIndices, std::vector<float>* depths);

}  // namespace engine
