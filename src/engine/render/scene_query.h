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

// Components of type T on active nodes, in scene order (enabled or not),
// into `out` (cleared first; its storage is reused).
template <class T>
void CollectActive(std::vector<T*>& out) {
  out.clear();
  Player* p = Player::Current();
  if (!p) return;
  World& w = p->world();
  for (size_t i = 0; i < w.rootCount(); ++i) CollectInNode(w.GetRoot(i), out);
}

template <class T, class Pred>
T* FindInNode(const Node* node, Pred& pred) {
  if (!node->activeSelf()) return nullptr;
  for (size_t i = 0; i < node->componentCount(); ++i)
    if (auto* t = dynamic_cast<T*>(node->GetComponentAt(i)); t && pred(t)) return t;
  for (size_t i = 0; i < node->childCount(); ++i)
    if (T* t = FindInNode<T>(node->GetChild(i), pred)) return t;
  return nullptr;
}

// The first component of type T on an active node, in scene order, for which `pred` holds.
template <class T, class Pred>
T* FindActive(Pred pred) {
  Player* p = Player::Current();
  if (!p) return nullptr;
  World& w = p->world();
  for (size_t i = 0; i < w.rootCount(); ++i)
    if (T* t = FindInNode<T>(w.GetRoot(i), pred)) return t;
  return nullptr;
}

}  // namespace engine
