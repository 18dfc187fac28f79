#pragma once
// Draws a frame: clear, the scene's mesh renderers seen by each camera, the
// cameras' command buffers (after image effects), the UI canvases, then the
// immediate-mode overlay on top.
#include <functional>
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
class Renderer;
class Light;

// Draw calls of the last frame by phase: the scene's mesh renderers, the
// cameras' command buffers (the HUD), the canvases (the UI) and the overlay.
struct FrameStats {
  long long scene = 0, commandBuffers = 0, canvases = 0, overlay = 0;
};

class FrameRenderer {
 public:
  explicit FrameRenderer(std::unique_ptr<RenderDevice> device);
  ~FrameRenderer();

  RenderDevice& device() { return *device_; }
  // Canvases draw here, after the cameras and before the overlay.
  HandlerChain<RenderDevice&>& canvasHooks() { return canvasHooks_; }
  // Run once the whole frame is drawn, before it is shown (screenshots).
  HandlerChain<RenderDevice&>& frameDrawnHooks() { return frameDrawnHooks_; }
  // The ambient light and fog of the scene, and the quality level.
  RenderSettings& renderSettings() { return renderSettings_; }
  QualitySettings& qualitySettings() { return qualitySettings_; }
  // The overlay, made on first use.
  Overlay& overlay();

  void Render(Player& player);
  // Runs `callback` once, right after the next frame is drawn and before it
  // is shown (the only moment a window's frame can be read back whole).
  void AfterFrameDrawn(std::function<void(FrameRenderer&)> callback) { afterDrawn_.push_back(std::move(callback)); }
  const FrameStats& stats() const { return stats_; }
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
  HandlerChain<RenderDevice&> frameDrawnHooks_;
  std::unique_ptr<Overlay> overlay_;
  std::vector<std::function<void(FrameRenderer&)>> afterDrawn_, runningAfterDrawn_;
  FrameStats stats_;
  // Scratch reused across frames, so steady frames do not allocate.
  std::vector<Camera*> cameras_;
  std::vector<Renderer*> renderers_;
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
