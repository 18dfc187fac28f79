/*
 * Draws a rectangle or a sphere at the component's node, setting the drawing colour first because
 * a shape is stored with the colour in force when it is added.
 */
#include "diagnostics/gizmo_components.h"

#include "diagnostics/gizmos_utils.h"
#include "engine/node.h"

void RectGizoms::OnDrawGizmos(diagnostics::Gizmos& g) {
  node()->SetLocalScale({Width, Height, 0});
  g.color = DrawColor;
  const engine::Vec3 p = node()->position();
  GizmosUtils::DrawRect(g, p.x, p.z, Width, Height, p.y);
}

void SphereGizmos::OnDrawGizmos(diagnostics::Gizmos& g) {
  g.color = DrawColor;
  g.DrawSphere(node()->position(), Radius);
}
