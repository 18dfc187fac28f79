#pragma once
// Draws a frame: clear, the scene's mesh renderers seen by each camera, the
// cameras' command buffers (after image effects), the UI canvases, then the
// immediate-mode overlay on top.
#include <memory>
#include <vector>

#include "engine/delegate.h"
#include "engine/render/lighting.h"
#include "engine/render/render_device.h"
#include "engine/render/render_settings.h"

namespace engine {

class Player;
class Overlay;
class Texture2D;
class Camera;
class MeshRenderer;
class Light;

class FrameRenderer {
 public:
  explicit FrameRenderer(std::unique_ptr<RenderDevice> device);
  ~FrameRenderer();

  RenderDevice& device() { return *device_; }
  // Canvases draw here, after the cameras and before the overlay.
  HandlerChain<RenderDevice&>& canvasHooks() { return canvasHooks_; }
  // The ambient light and fog of the scene, and the quality level.
  RenderSettings& renderSettings() { return renderSettings_; }
  QualitySettings& qualitySettings() { return qualitySettings_; }
  // The overlay, made on first use.
  Overlay& overlay();

  void Render(Player& player);
  // The last frame drawn, bottom row first.
  std::shared_ptr<Texture2D> ReadPixels() const { return device_->ReadPixels(); }

  // The renderer of the current player's display, or null.
  static FrameRenderer* Current();

 private:
  struct SceneTriangle {
    float depth;
    int queue;
    int sorting;  // sorting layer and order, packed
    const Texture2D* texture;
    ScreenVertex v[3];
  };
  void DrawScene(const Projection& projection, int cullingMask);

  std::unique_ptr<RenderDevice> device_;
  HandlerChain<RenderDevice&> canvasHooks_;
  std::unique_ptr<Overlay> overlay_;
  // Scratch reused across frames, so steady frames do not allocate.
  std::vector<Camera*> cameras_;
  std::vector<MeshRenderer*> renderers_;
  std::vector<Light*> lights_;
  SceneLighting lighting_;
  RenderSettings renderSettings_;
  QualitySettings qualitySettings_;
  std::vector<ShadedVertex> shaded_;
  std::vector<ScreenVertex> screen_;
  std::vector<int> indices_;
  std::vector<float> depths_;
  std::vector<SceneTriangle> triangles_;
  std::vector<std::shared_ptr<Texture2D>> frameTextures_;
};

}  // namespace engine
