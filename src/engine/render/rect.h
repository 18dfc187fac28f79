#pragma once
// A rectangle given by its lower-left corner and size; setting an edge keeps
// the opposite edge where it was.
namespace engine {

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  float xMin() const { return x; }
  float yMin() const { return y; }
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  void SetXMin(float v) { width += x - v; x = v; }
  void SetYMin(float v) { height += y - v; y = v; }
  void SetXMax(float v) { width = v - x; }
  void SetYMax(float v) { height = v - y; }
  bool operator==(const Rect&) const = default;
};

}  // namespace engine
