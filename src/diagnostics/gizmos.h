#pragma once
// Outline drawings that mark areas in the editor profile's view. Components
// that implement GizmoDrawer add lines and spheres each frame; the gizmo view
// projects them through the main camera and draws them under the overlay's
// windows. Outside the editor profile nothing is collected or drawn.
#include <vector>

#include "engine/component.h"
#include "engine/math.h"

namespace diagnostics {

class Gizmos {
 public:
  engine::ColorF color{1, 1, 1, 1};
  void DrawLine(engine::Vec3 from, engine::Vec3 to);
  void DrawSphere(engine::Vec3 center, float radius);

  struct Line {
    engine::Vec3 from, to;
    engine::ColorF color;
  };
  struct Sphere {
    engine::Vec3 center;
    float radius;
    engine::ColorF color;
  };
  const std::vector<Line>& lines() const { return lines_; }
  const std::vector<Sphere>& spheres() const { return spheres_; }
  void Clear();

 private:
  std::vector<Line> lines_;
  std::vector<Sphere> spheres_;
};

class GizmoDrawer {
 public:
  virtual ~GizmoDrawer() = default;
  virtual void OnDrawGizmos(Gizmos& gizmos) = 0;
};

// Collects every active GizmoDrawer of the scene into `out` (cleared first).
void CollectGizmos(Gizmos& out);

// The hidden view that draws gizmos in the editor profile; made once by the
// first gizmo component (nothing happens on other platforms).
class GizmoView final : public engine::Behaviour {
 public:
  const char* TypeName() const override { return "GizmoView"; }
  static void EnsureInEditor();
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Draw();
  Gizmos gizmos_;
};

}  // namespace diagnostics
