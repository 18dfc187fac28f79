/*
 * Looks up the current frame renderer on each call and passes the delegate to its overlay's window
 * list, so callers hold no pointer to the renderer.
 */
#include "diagnostics/overlay_window.h"

#include "engine/overlay/overlay.h"
#include "engine/render/frame_renderer.h"

namespace diagnostics {

void AddToOverlay(const engine::Delegate<void()>& draw) {
  if (engine::FrameRenderer* r = engine::FrameRenderer::Current()) r->overlay().windows().Add(draw);
}

void RemoveFromOverlay(const engine::Delegate<void()>& draw) {
  if (engine::FrameRenderer* r = engine::FrameRenderer::Current()) r->overlay().windows().Remove(draw);
}

}  // namespace diagnostics
