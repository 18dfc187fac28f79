#pragma once
// Outline markers for the editor profile's view.
#include "diagnostics/gizmos.h"
#include "engine/component.h"

// A rectangle of Width × Height on the horizontal plane at the object's
// height. Drawing it sets the object's local scale to (Width, Height, 0), so
// the marker's size shows in the node's scale too.
class RectGizoms final : public engine::Behaviour, public diagnostics::GizmoDrawer {
 public:
  const char* TypeName() const override { return "RectGizoms"; }
  engine::ColorF DrawColor{0, 0, 0, 1};
  float Width = 1, Height = 1;
  void OnEnable() override { diagnostics::GizmoView::EnsureInEditor(); }
  void OnDrawGizmos(diagnostics::Gizmos& gizmos) override;
};

// A solid sphere of Radius at the object's position.
class SphereGizmos final : public engine::Behaviour, public diagnostics::GizmoDrawer {
 public:
  const char* TypeName() const override { return "SphereGizmos"; }
  engine::ColorF DrawColor{0, 0, 0, 1};
  float Radius = 1;
  void OnEnable() override { diagnostics::GizmoView::EnsureInEditor(); }
  void OnDrawGizmos(diagnostics::Gizmos& gizmos) override;
};
