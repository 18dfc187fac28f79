/*
 * Keeps a chain of listeners per notice kind and runs the matching one from Fire, with the enum
 * value as index; adding or removing with a kind out of range does nothing.
 */
#include "engine/ui/event_trigger.h"

namespace engine::ui {

const char* EventTriggerTypeName(EventTriggerType t) {
  // Must stay in the order of EventTriggerType, which indexes it.
  static const char* const names[] = {"PointerEnter", "PointerExit", "PointerDown", "PointerUp", "PointerClick",
                                      "Drag", "Drop", "Scroll", "UpdateSelected", "Select", "Deselect", "Move",
                                      "InitializePotentialDrag", "BeginDrag", "EndDrag", "Submit", "Cancel"};
  const int i = static_cast<int>(t);
  return i >= 0 && i < static_cast<int>(EventTriggerType::Count) ? names[i] : "";
}

void EventTrigger::AddListener(EventTriggerType type, Listener l) {
  const size_t i = static_cast<size_t>(type);
  if (i < chains_.size()) chains_[i].Add(std::move(l));
}

void EventTrigger::RemoveListener(EventTriggerType type, const Listener& l) {
  const size_t i = static_cast<size_t>(type);
  if (i < chains_.size()) chains_[i].Remove(l);
}

void EventTrigger::Clear() {
  for (auto& c : chains_) c.Clear();
}

void EventTrigger::Fire(EventTriggerType type, BaseEventData& e) {
  auto& chain = chains_[static_cast<size_t>(type)];
  if (chain.empty()) return;
  // The event must be owned by a shared_ptr, or shared_from_this throws. Data that is not
  // PointerEventData reaches the listeners as null.
  auto* pointer = dynamic_cast<PointerEventData*>(&e);
  chain.Invoke(pointer ? pointer->shared_from_this() : nullptr);
}

}  // namespace engine::ui
