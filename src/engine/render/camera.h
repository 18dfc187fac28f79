#pragma once
// Cameras: a node's view of the world. The camera's node gives its position
// and rotation (looking along the node's forward, +z); its tag marks the
// main camera.
#include <memory>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/render/projection.h"

namespace engine {

class CommandBuffer;

// A half-line from `origin` along the unit vector `direction`.
struct ViewRay {
  Vec3 origin;
  Vec3 direction{0, 0, 1};
  Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

enum class CameraEvent { AfterImageEffects };

class Camera final : public Behaviour {
 public:
  const char* TypeName() const override { return "Camera"; }

  // The first enabled camera on an active node tagged "MainCamera", or null.
  static Camera* main();
  // Every enabled camera on an active node, in drawing order (by depth),
  // into `out` (cleared first).
  static void GetAllCameras(std::vector<Camera*>& out);

  bool orthographic = false;
  float fieldOfView = 60;      // vertical, degrees
  float orthographicSize = 5;  // half the view height in world units
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  float depth = 0;             // cameras draw in ascending depth
  bool clearColor = true;      // the first camera of the frame clears to the background
  Rgba32 backgroundColor{49, 77, 121, 255};
  int cullingMask = -1;        // layers whose mesh renderers this camera draws

  // The screen it draws to (the current display's size).
  int pixelWidth() const;
  int pixelHeight() const;
  float aspect() const { return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight()); }

  // Screen pixels from the bottom-left corner; z is the distance in front of
  // the camera (negative behind it).
  Vec3 WorldToScreenPoint(Vec3 world) const;
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  Vec3 WorldToViewportPoint(Vec3 world) const;
  Vec3 ViewportToWorldPoint(Vec3 viewport) const;
  // The ray from the camera through a screen point (z ignored): from the near
  // plane for a perspective camera, along the view for an orthographic one.
  ViewRay ScreenPointToRay(Vec3 screen) const;
  Projection projection() const { return ProjectionFor(static_cast<float>(pixelWidth()), static_cast<float>(pixelHeight())); }
  Projection ProjectionFor(float width, float height) const;

  void AddCommandBuffer(CameraEvent event, std::shared_ptr<CommandBuffer> buffer);
  // Removes the buffer once (the last time it was added).
  void RemoveCommandBuffer(CameraEvent event, const std::shared_ptr<CommandBuffer>& buffer);
  void RemoveCommandBuffers(CameraEvent event);
  const std::vector<std::shared_ptr<CommandBuffer>>& GetCommandBuffers(CameraEvent event) const { return afterImageEffects_; }
  int commandBufferCount() const { return static_cast<int>(afterImageEffects_.size()); }

 private:
  std::vector<std::shared_ptr<CommandBuffer>> afterImageEffects_;
};

}  // namespace engine
