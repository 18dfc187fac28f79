/*
 * Gathers a node's message handlers in component order, then calls each one that is still there
 * and counts those that return true.
 */
#include "engine/messages.h"

#include <vector>

#include "engine/node.h"
#include "engine/world.h"

namespace engine {

int SendMessage(Node& node, std::string_view name, const std::string& argument) {
  // Handlers may add or remove components while they run: work from handles.
  std::vector<Handle<Component>> targets;
  for (size_t i = 0; i < node.componentCount(); ++i) {
    Component* c = node.GetComponentAt(i);
    if (c && !c->destroyPending() && dynamic_cast<MessageHandler*>(c)) targets.emplace_back(c);
  }
  int handled = 0;
  for (const Handle<Component>& h : targets) {
    Component* c = h.Get();
    if (!c) continue;
    // Read just before the call, so a handler that an earlier one switched off is skipped; a
    // component that is no Behaviour has no such state and is called.
    if (auto* b = dynamic_cast<Behaviour*>(c); b && !b->isActiveAndEnabled()) continue;
    try {
      if (dynamic_cast<MessageHandler*>(c)->OnMessage(name, argument)) ++handled;
    } catch (...) {
      ReportHandlerFailure(std::string(name).c_str());
    }
  }
  return handled;
}

}  // namespace engine
