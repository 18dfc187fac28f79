/*
 * Draws one complete frame on a RenderDevice. Cameras, renderers and lights are gathered once,
 * then each camera in depth order draws its scene and its command buffers, followed by the
 * canvases, the overlay and the frame-drawn callbacks. DrawScene shades renderers on the CPU side
 * into one triangle list, sorts it back to front and sends it out in batches. The member vectors
 * are scratch space reused between calls, so their contents hold only until the next step refills
 * them.
 */
#include "engine/render/frame_renderer.h"

#include <algorithm>

#include "engine/overlay/overlay.h"
#include "engine/player.h"
#include "engine/render/camera.h"
#include "engine/render/command_buffer.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/scene_query.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"

namespace engine {

namespace {
constexpr Rgba32 kNoCameraBackground{24, 28, 36, 255};
}

// Takes ownership of the device, which must not be null because Render dereferences it unchecked.
FrameRenderer::FrameRenderer(std::unique_ptr<RenderDevice> device) : device_(std::move(device)) {}
FrameRenderer::~FrameRenderer() = default;

FrameRenderer* FrameRenderer::Current() {
  Player* p = Player::Current();
  Display* d = p ? p->display() : nullptr;
  return d ? d->renderer() : nullptr;
}

Overlay& FrameRenderer::overlay() {
  if (!overlay_) overlay_ = std::make_unique<Overlay>();
  return *overlay_;
}

void FrameRenderer::Render(Player& player) {
  RenderDevice& dev = *device_;
  const float w = static_cast<float>(dev.width()), h = static_cast<float>(dev.height());
  Camera::GetAllCameras(cameras_);
  CollectActive(renderers_);
  Light::GetAllLights(lights_);
  lighting_.Gather(lights_, renderSettings_, qualitySettings_);
  Rgba32 background = kNoCameraBackground;
  // Only the camera with the lowest depth decides the background, since the device is cleared
  // once, before any camera draws.
  if (!cameras_.empty() && cameras_.front()->clearColor) background = cameras_.front()->backgroundColor;
  dev.Clear(background);
  FrameStats stats;
  for (Camera* cam : cameras_) {
    const Projection projection = cam->ProjectionFor(w, h);
    // Costs are measured as differences of the device's running count: 12 calls before and 20
    // after means this scene took 8.
    long long mark = dev.drawCalls();
    DrawScene(projection, cam->cullingMask);
    stats.scene += dev.drawCalls() - mark;
    mark = dev.drawCalls();
    for (const auto& buffer : cam->GetCommandBuffers(CameraEvent::AfterImageEffects))
      for (const CommandBuffer::DrawCall& d : buffer->draws()) dev.DrawMesh(*d.mesh, d.matrix, *d.material, projection);
    stats.commandBuffers += dev.drawCalls() - mark;
  }
  long long mark = dev.drawCalls();
  ui::Canvas::DrawAll(dev);
  canvasHooks_.Invoke(dev);
  stats.canvases = dev.drawCalls() - mark;
  // The overlay shows the figures of the frames before it, its own included.
  stats.overlay = stats_.overlay;
  stats_ = stats;
  mark = dev.drawCalls();
  if (overlay_) overlay_->Render(dev, player.input(), player.time().unscaledDeltaTime);
  stats_.overlay = dev.drawCalls() - mark;
  frameDrawnHooks_.Invoke(dev);
  // Callbacks may ask for the frame after this one.
  runningAfterDrawn_.swap(afterDrawn_);
  // The swap left afterDrawn_ empty, so a callback that registers another one grows that vector
  // and not the one being walked here.
  for (auto& callback : runningAfterDrawn_) callback(*this);
  runningAfterDrawn_.clear();
}

void FrameRenderer::DrawScene(const Projection& projection, int cullingMask) {
  triangles_.clear();
  frameTextures_.clear();
  for (Renderer* r : renderers_) {
    const Mesh* mesh = r->drawnMesh();
    if (!r->enabled() || r->destroyPending() || !mesh || !r->material || !r->material->shader()) continue;
    const int layer = r->node()->layer();
    // Layer 3 tests bit 8 of the mask, and a mask of -1 accepts every layer. Masking with 31 keeps
    // the shift within the width of an int.
    if (!(cullingMask & (1 << (layer & 31)))) continue;
    const Material& material = *r->material;
    const Vec3 position = r->node()->position();
    const Matrix4x4 model = r->drawsInWorldSpace() ? Matrix4x4::Identity()
                                                   : Matrix4x4::TRS(position, r->node()->rotation(), r->node()->lossyScale());
    // The shader input carries a pointer to the shared lighting_, so the lights for this renderer
    // must be selected before its program runs.
    lighting_.Select(layer, position);
    material.shader()->program(ShaderInput{*mesh, model, material, projection, &lighting_}, shaded_);
    ProjectTriangles(shaded_, mesh->triangles.data(), mesh->triangles.size(), projection, true, screen_, indices_,
                     &depths_);
    // Layer in the high bits so it outranks the order within it.
    const int sorting = r->sortingLayerID() * 65536 + std::clamp(r->sortingOrder, -32768, 32767);
    std::shared_ptr<Texture2D> texture = material.shader()->texture(material);
    if (texture) frameTextures_.push_back(texture);  // kept alive until drawn
    // Corners are copied out by value because screen_ and indices_ are refilled for the next
    // renderer. Triangle 2, for example, takes indices 6, 7 and 8.
    for (size_t t = 0; t < depths_.size(); ++t)
      triangles_.push_back({depths_[t], material.renderQueue, sorting, texture.get(),
                            {screen_[indices_[3 * t]], screen_[indices_[3 * t + 1]], screen_[indices_[3 * t + 2]]}});
  }
  if (triangles_.empty()) return;
  // Painter's algorithm: by render queue, then sorting layer and order, then far to near.
  std::stable_sort(triangles_.begin(), triangles_.end(), [](const SceneTriangle& a, const SceneTriangle& b) {
    // A difference in queue settles the order before sorting or depth is looked at. Full ties keep
    // the order in which the triangles were added, as the sort is stable.
    if (a.queue != b.queue) return a.queue < b.queue;
    if (a.sorting != b.sorting) return a.sorting < b.sorting;
    return a.depth > b.depth;
  });
  // One geometry call per run of triangles that share a texture.
  for (size_t start = 0; start < triangles_.size();) {
    size_t end = start;
    screen_.clear();
    // Only neighbours are merged, because joining separate runs would break the sorted order:
    // textures A, A, B, A give three calls of 6, 3 and 3 vertices. screen_ is free to serve as the
    // batch buffer, since the triangles hold their own corners by now.
    while (end < triangles_.size() && triangles_[end].texture == triangles_[start].texture) {
      screen_.insert(screen_.end(), triangles_[end].v, triangles_[end].v + 3);
      ++end;
    }
    device_->DrawGeometry(triangles_[start].texture, screen_.data(), static_cast<int>(screen_.size()), nullptr, 0);
    start = end;
  }
}

}  // namespace engine
