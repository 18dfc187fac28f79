#pragma once
// Walks the current player's scene for components of one type.
#include <vector>

#include "engine/node.h"
#include "engine/player.h"
#include "engine/world.h"

namespace engine {

template <class T>
void CollectInNode(const Node* node, std::vector<T*>& out) {
  if (!node->activeSelf()) return;
  node->GetComponents<T>(out);
  for (size_t i = 0; i < node->childCount(); ++i) CollectInNode(node->GetChild(i), out);
}

// Components of type T on active nodes, in scene order (enabled or not).
template <class T>
std::vector<T*> CollectActive() {
  std::vector<T*> out;
  Player* p = Player::Current();
  if (!p) return out;
  World& w = p->world();
  for (size_t i = 0; i < w.rootCount(); ++i) CollectInNode(w.GetRoot(i), out);
  return out;
}

}  // namespace engine
