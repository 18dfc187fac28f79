/*
 * Awake records each renderer's own order once, and Refresh writes the canvas order plus that
 * offset, so repeated refreshes do not add up.
 */
#include "scene/partical_order_in_layer.h"

#include "engine/node.h"
#include "scene/components_below.h"

void ParticalOrderInLayer::Awake() {
  recorded_.clear();
  std::vector<engine::Renderer*> renderers;
  ComponentsBelow(*node(), true, renderers);
  for (engine::Renderer* r : renderers) recorded_.emplace_back(r, r->sortingOrder);
}

void ParticalOrderInLayer::Refresh() {
  engine::ui::Canvas* found = nullptr;
  // The search starts at this node itself and stops at the first canvas going up.
  for (engine::Node* n = node(); n && !found; n = n->parent()) found = n->GetComponent<engine::ui::Canvas>();
  canvas_ = found;
  if (!found) return;
  appliedOrder_ = found->sortingOrder;
  for (auto& [renderer, order] : recorded_) {
    engine::Renderer* r = renderer.Get();
    if (!r) continue;
    r->sortingOrder = appliedOrder_ + order;
    r->sortingLayerName = found->sortingLayerName;
  }
}

void ParticalOrderInLayer::Update() {
  engine::ui::Canvas* c = canvas_.Get();
  // Only the order is watched; a changed layer name waits for the next Refresh.
  if (c && c->sortingOrder != appliedOrder_) Refresh();
}
