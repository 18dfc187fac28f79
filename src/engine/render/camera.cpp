/*
 * Finds the scene's cameras and converts points between world, view, screen and viewport space.
 * The conversions start from a Projection built afresh from the camera's public fields and its
 * node's current position and rotation, so changes to either take effect at the next call. The
 * camera also keeps the list of command buffers that the frame renderer runs after drawing that
 * camera's scene.
 */
#include "engine/render/camera.h"

#include <algorithm>

#include "engine/render/command_buffer.h"
#include "engine/render/scene_query.h"

namespace engine {

Camera* Camera::main() {
  return FindActive<Camera>(
      [](Camera* c) { return c->enabled() && !c->destroyPending() && c->node()->tag() == "MainCamera"; });
}

// Cameras of equal depth keep the order in which they were collected: depths 2, 0, 2 become 0, 2,
// 2 with the two 2s unswapped.
void Camera::GetAllCameras(std::vector<Camera*>& out) {
  CollectActive(out);
  std::erase_if(out, [](Camera* c) { return !c->enabled() || c->destroyPending(); });
  // Insertion sort: stable, and unlike std::stable_sort it needs no scratch
  // buffer, so steady frames allocate nothing (a scene has a few cameras).
  for (size_t i = 1; i < out.size(); ++i)
    for (size_t j = i; j > 0 && out[j]->depth < out[j - 1]->depth; --j) std::swap(out[j], out[j - 1]);
}

int Camera::pixelWidth() const {
  Player* p = Player::Current();
  // At least one pixel, so that aspect() and the viewport division cannot divide by zero, whatever
  // size the display reports.
  return p ? std::max(1, p->screenWidth()) : 1280;
}

int Camera::pixelHeight() const {
  Player* p = Player::Current();
  return p ? std::max(1, p->screenHeight()) : 720;
}

Projection Camera::ProjectionFor(float width, float height) const {
  Projection p;
  p.mode = orthographic ? Projection::Mode::Orthographic : Projection::Mode::Perspective;
  p.fieldOfView = fieldOfView;
  p.orthographicSize = orthographicSize;
  p.nearClip = nearClipPlane;
  p.farClip = farClipPlane;
  p.width = width;
  p.height = height;
  // The inverse of the node's position and rotation (scale does not change the view).
  const Quat inv = node()->rotation().Inverse();
  // Rotating the negated position makes the transform equal to inv applied to (point - position).
  // An unrotated camera at (0, 0, -10) gets t = (0, 0, 10), which puts the world origin 10 units
  // in front of it.
  const Vec3 t = inv.Rotate(node()->position()) * -1.0f;
  p.worldToView = Matrix4x4::TRS(t, inv, {1, 1, 1});
  return p;
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  Projection p = projection();
  return p.ViewToScreen(p.WorldToView(world));
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
  Projection p = projection();
  Vec3 s = p.ViewToScreen(p.WorldToView(world));
  return {s.x / p.width, s.y / p.height, s.z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
  Projection p = projection();
  return node()->rotation().Rotate(p.ScreenToView(screen)) + node()->position();
}

Vec3 Camera::ViewportToWorldPoint(Vec3 viewport) const {
  Projection p = projection();
  return ScreenToWorldPoint({viewport.x * p.width, viewport.y * p.height, viewport.z});
}

ViewRay Camera::ScreenPointToRay(Vec3 screen) const {
  const Projection p = projection();
  const Quat rot = node()->rotation();
  const Vec3 nearPoint = p.ScreenToView({screen.x, screen.y, nearClipPlane});
  // The eye is the origin of view space, so for a perspective camera the near point is also the
  // direction towards it. Orthographic rays are parallel and differ only in origin. A near point
  // of zero length has no direction, so the next step falls back to straight ahead.
  Vec3 dir = orthographic ? Vec3{0, 0, 1} : nearPoint;
  const float len = dir.Length();
  dir = len > 0 ? dir * (1.0f / len) : Vec3{0, 0, 1};
  return {rot.Rotate(nearPoint) + node()->position(), rot.Rotate(dir)};
}

void Camera::AddCommandBuffer(CameraEvent, std::shared_ptr<CommandBuffer> buffer) {
  if (buffer) afterImageEffects_.push_back(std::move(buffer));
}

void Camera::RemoveCommandBuffer(CameraEvent, const std::shared_ptr<CommandBuffer>& buffer) {
  // Walks from the back, so buffers A, B, A become A, B. The test comes before the decrement,
  // which keeps the unsigned index from wrapping on an empty list.
  for (size_t i = afterImageEffects_.size(); i-- > 0;)
    if (afterImageEffects_[i] == buffer) {
      afterImageEffects_.erase(afterImageEffects_.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
}

void Camera::RemoveCommandBuffers(CameraEvent) { afterImageEffects_.clear(); }

}  // namespace engine
