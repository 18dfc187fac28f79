/*
 * Gathers shapes from the scene's gizmo drawers and paints them as flat ImGui shapes. GizmoView
 * registers Draw with the overlay; each call refills its shape lists through CollectGizmos, then
 * projects them to screen points. The lists live for one draw, so drawers must add their shapes
 * again each time.
 */
#include "diagnostics/gizmos.h"

#include <imgui.h>

#include "diagnostics/overlay_window.h"
#include "engine/node.h"
#include "engine/player.h"
#include "engine/render/camera.h"

namespace diagnostics {
namespace {

ImU32 ToImColor(engine::ColorF c) {
  const engine::Rgba32 b = c.ToRgba32();
  return IM_COL32(b.r, b.g, b.b, b.a);
}

// Walks depth first, a node's own components before its children; an inactive node hides its whole
// subtree.
void CollectIn(engine::Node& n, Gizmos& out) {
  if (!n.activeInHierarchy()) return;
  for (size_t i = 0; i < n.componentCount(); ++i) {
    engine::Component* c = n.GetComponentAt(i);
    // GizmoDrawer is not derived from Component, so only a runtime cast can find it on the same
    // object.
    auto* drawer = dynamic_cast<GizmoDrawer*>(c);
    if (!drawer || c->destroyPending()) continue;
    if (auto* b = dynamic_cast<engine::Behaviour*>(c); b && !b->enabled()) continue;
    drawer->OnDrawGizmos(out);
  }
  for (size_t i = 0; i < n.childCount(); ++i) CollectIn(*n.GetChild(i), out);
}

}  // namespace

void Gizmos::DrawLine(engine::Vec3 from, engine::Vec3 to) { lines_.push_back({from, to, color}); }
void Gizmos::DrawSphere(engine::Vec3 center, float radius) { spheres_.push_back({center, radius, color}); }
void Gizmos::Clear() {
  lines_.clear();
  spheres_.clear();
}

void CollectGizmos(Gizmos& out) {
  out.Clear();
  engine::Player* p = engine::Player::Current();
  if (!p) return;
  for (size_t i = 0; i < p->world().rootCount(); ++i) CollectIn(*p->world().GetRoot(i), out);
}

void GizmoView::EnsureInEditor() {
  engine::Player* p = engine::Player::Current();
  // A view that already exists ends the call here, so many markers share one view.
  if (!p || !p->application().isEditor() || p->world().FindObjectOfType<GizmoView>(true)) return;
  engine::Node* n = engine::Node::Create("GizmoView");
  n->SetHidden(true);
  n->DontDestroyOnLoad();
  n->AddComponent<GizmoView>();
}

void GizmoView::OnEnable() { AddToOverlay(engine::Delegate<void()>::Bind<&GizmoView::Draw>(this)); }

void GizmoView::OnDisable() { RemoveFromOverlay(engine::Delegate<void()>::Bind<&GizmoView::Draw>(this)); }

void GizmoView::Draw() {
  engine::Camera* cam = engine::Camera::main();
  if (!cam) return;
  CollectGizmos(gizmos_);
  ImDrawList* list = ImGui::GetBackgroundDrawList();
  const float h = ImGui::GetIO().DisplaySize.y;
  // Screen points come from the bottom-left; ImGui counts from the top-left.
  auto screen = [&](engine::Vec3 w, bool& visible) {
    const engine::Vec3 s = cam->WorldToScreenPoint(w);
    // A point behind the camera has no usable projection; a line with one such end is dropped
    // whole, not clipped.
    visible = s.z > 0;
    // On a display 1080 high, a screen y of 100 becomes 980.
    return ImVec2(s.x, h - s.y);
  };
  for (const Gizmos::Line& l : gizmos_.lines()) {
    bool va = false, vb = false;
    const ImVec2 a = screen(l.from, va), b = screen(l.to, vb);
    if (va && vb) list->AddLine(a, b, ToImColor(l.color), 2.0f);
  }
  for (const Gizmos::Sphere& s : gizmos_.spheres()) {
    bool vc = false, ve = false;
    const ImVec2 c = screen(s.center, vc);
    // A second point, one radius to the camera's right, is projected to get the size in pixels: a
    // centre at x 100 and an edge at x 130 on the same row give a radius of 30.
    const ImVec2 e = screen(s.center + cam->node()->right() * s.radius, ve);
    if (!vc || !ve) continue;
    const float r = std::sqrt((e.x - c.x) * (e.x - c.x) + (e.y - c.y) * (e.y - c.y));
    list->AddCircleFilled(c, r, ToImColor(s.color), 32);
  }
}

}  // namespace diagnostics
