#pragma once
// Sends a notice to the components of a node that take it.
#include "engine/node.h"
#include "engine/ui/event_handlers.h"

namespace engine::ui {

// Whether a component takes notices now: enabled behaviours on active nodes.
bool TakesEvents(Component* c);

// Calls `fn` on every component of `node` implementing I; true when one did.
template <class I, class E, class F>
bool Execute(Node* node, E& data, F fn) {
  if (!node || !node->activeInHierarchy()) return false;
  bool any = false;
  // Handlers may add or remove components: look each one up by index again.
  for (size_t i = 0; i < node->componentCount(); ++i) {
    Component* c = node->GetComponentAt(i);
    if (auto* h = dynamic_cast<I*>(c); h && TakesEvents(c)) {
      (h->*fn)(data);
      any = true;
      if (!node->activeInHierarchy()) break;
    }
  }
  return any;
}

template <class I>
bool HasHandler(Node* node) {
  if (!node || !node->activeInHierarchy()) return false;
  for (size_t i = 0; i < node->componentCount(); ++i) {
    Component* c = node->GetComponentAt(i);
    if (dynamic_cast<I*>(c) && TakesEvents(c)) return true;
  }
  return false;
}

// The node itself or its nearest ancestor that takes I, or null.
template <class I>
Node* GetEventHandler(Node* node) {
  for (Node* n = node; n; n = n->parent())
    if (HasHandler<I>(n)) return n;
  return nullptr;
}

// Sends to the nearest node up the hierarchy that takes I; returns it.
template <class I, class E, class F>
Node* ExecuteHierarchy(Node* node, E& data, F fn) {
  Node* target = GetEventHandler<I>(node);
  if (target) Execute<I>(target, data, fn);
  return target;
}

}  // namespace engine::ui
