#pragma once
// Ground footprints for the scripts' own simple physics: a rectangle on the
// horizontal plane (its second axis is the world z axis) around an object,
// and the playing area. In the editor profile's view PhysicsObject outlines
// its rectangle in blue and PhysicsScene in red.
#include "diagnostics/gizmos.h"
#include "engine/component.h"

class PhysicsObject final : public engine::Behaviour, public diagnostics::GizmoDrawer {
 public:
  const char* TypeName() const override { return "PhysicsObject"; }
  float RectWidth = 0, RectHeight = 0;
  bool Static = false, Obstacle = false, PathBlock = false;
  float Xmin() const;
  float Ymin() const;
  void OnEnable() override { diagnostics::GizmoView::EnsureInEditor(); }
  void OnDrawGizmos(diagnostics::Gizmos& gizmos) override;
};

class PhysicsScene final : public engine::Behaviour, public diagnostics::GizmoDrawer {
 public:
  const char* TypeName() const override { return "PhysicsScene"; }
  float RectWidth = 0, RectHeight = 0;
  float Xmin() const;
  float Ymin() const;
  void OnEnable() override { diagnostics::GizmoView::EnsureInEditor(); }
  void OnDrawGizmos(diagnostics::Gizmos& gizmos) override;
};
