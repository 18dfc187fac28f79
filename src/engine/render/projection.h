#pragma once
// How a camera maps view space to screen pixels. View space: x right, y up,
// z forward (the distance in front of the camera). Screen: pixels from the
// bottom-left corner.
#include "engine/math.h"
#include "engine/render/matrix.h"

namespace engine {

struct Projection {
  enum class Mode { Perspective, Orthographic, Pixels } mode = Mode::Perspective;
  Matrix4x4 worldToView;      // rigid: inverse of the camera's position and rotation
  float fieldOfView = 60;     // vertical, degrees
  float orthographicSize = 5; // half the view height in world units
  float nearClip = 0.3f;
  float farClip = 1000;
  float width = 1280;         // screen size in pixels
  float height = 720;

  // Screen space itself: view x, y are pixels, z is kept as the depth.
  static Projection PixelSpace(float width, float height) {
    Projection p;
    p.mode = Mode::Pixels;
    p.width = width;
    p.height = height;
    p.nearClip = -1e30f;
    p.farClip = 1e30f;
    return p;
  }

  Vec3 WorldToView(Vec3 world) const { return worldToView.MultiplyPoint3x4(world); }
  // Screen x, y (bottom-left origin) and z = view depth. A point behind a
  // perspective camera comes out mirrored through the centre, as the
  // division by its negative depth gives; at depth 0 the depth is taken as
  // a tiny positive number, far off screen.
  Vec3 ViewToScreen(Vec3 v) const {
    switch (mode) {
      case Mode::Pixels: return v;
      case Mode::Orthographic: {
        float halfH = orthographicSize, halfW = orthographicSize * width / height;
        return {(v.x / halfW * 0.5f + 0.5f) * width, (v.y / halfH * 0.5f + 0.5f) * height, v.z};
      }
      case Mode::Perspective: break;
    }
    float z = v.z == 0 ? 1e-7f : v.z;
    float f = 1.0f / std::tan(fieldOfView * 0.5f * 3.14159265358979f / 180.0f);
    float aspect = width / height;
    return {(v.x * f / aspect / z * 0.5f + 0.5f) * width, (v.y * f / z * 0.5f + 0.5f) * height, v.z};
  }
  // The view-space point that shows at screen point s (x, y) at depth s.z.
  Vec3 ScreenToView(Vec3 s) const {
    float nx = (s.x / width - 0.5f) * 2.0f, ny = (s.y / height - 0.5f) * 2.0f;
    switch (mode) {
      case Mode::Pixels: return s;
      case Mode::Orthographic: return {nx * orthographicSize * width / height, ny * orthographicSize, s.z};
      case Mode::Perspective: break;
    }
    float t = std::tan(fieldOfView * 0.5f * 3.14159265358979f / 180.0f);
    return {nx * t * (width / height) * s.z, ny * t * s.z, s.z};
  }
};

}  // namespace engine
