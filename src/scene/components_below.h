#pragma once
// The components of one type on a node and all its children.
#include <vector>

#include "engine/node.h"

// Appends to `out`; with `includeInactive` false, inactive nodes and their
// subtrees are skipped.
template <class T>
void ComponentsBelow(const engine::Node& node, bool includeInactive, std::vector<T*>& out) {
  if (!includeInactive && !node.activeSelf()) return;
  node.GetComponents<T>(out);
  for (size_t i = 0; i < node.childCount(); ++i) ComponentsBelow(*node.GetChild(i), includeInactive, out);
}
