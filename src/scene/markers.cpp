/*
 * Derives the low x and z edges of footprints centred on their nodes, and outlines those
 * footprints at the node's height.
 */
#include "scene/markers.h"

#include "diagnostics/gizmos_utils.h"
#include "engine/node.h"

namespace {

// The node is the centre: at x = 10 with width 4 the edge is 8.
float LeftEdge(const engine::Node* n, float width) { return n->position().x - width * 0.5f; }
float NearEdge(const engine::Node* n, float height) { return n->position().z - height * 0.5f; }

void Outline(diagnostics::Gizmos& g, const engine::Node* n, float w, float h, engine::ColorF colour) {
  g.color = colour;
  const engine::Vec3 p = n->position();
  // The rectangle's second coordinate is world z, so p.y is passed last, as the height.
  GizmosUtils::DrawRect(g, p.x, p.z, w, h, p.y);
}

}  // namespace

float PhysicsObject::Xmin() const { return LeftEdge(node(), RectWidth); }
float PhysicsObject::Ymin() const { return NearEdge(node(), RectHeight); }
void PhysicsObject::OnDrawGizmos(diagnostics::Gizmos& g) { Outline(g, node(), RectWidth, RectHeight, {0, 0, 1, 1}); }

float PhysicsScene::Xmin() const { return LeftEdge(node(), RectWidth); }
float PhysicsScene::Ymin() const { return NearEdge(node(), RectHeight); }
void PhysicsScene::OnDrawGizmos(diagnostics::Gizmos& g) { Outline(g, node(), RectWidth, RectHeight, {1, 0, 0, 1}); }
