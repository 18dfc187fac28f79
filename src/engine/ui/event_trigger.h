/*
 * Lets code react to a node's notices through callbacks, without a component class of its own. The
 * handler overrides all go to Fire, which picks the listener chain by the notice's kind.
 */
#pragma once
// EventTrigger: hands every notice the node hears to the listeners added for
// its kind, with the pointer data of the notice.
#include <array>
#include <memory>

#include "engine/component.h"
#include "engine/delegate.h"
#include "engine/ui/event_handlers.h"

namespace engine::ui {

// The values index both the chains and the name table: Drag is 5, so it uses chains_[5] and the
// sixth name. A new kind needs its name at the same place, and Count must stay last because it
// sizes the array.
enum class EventTriggerType {
  PointerEnter = 0, PointerExit, PointerDown, PointerUp, PointerClick, Drag, Drop, Scroll, UpdateSelected, Select,
  Deselect, Move, InitializePotentialDrag, BeginDrag, EndDrag, Submit, Cancel, Count
};
const char* EventTriggerTypeName(EventTriggerType t);

// It implements every handler interface, so while enabled it ends the search up the hierarchy at
// its node, even for kinds without listeners. A scroll over it, for example, does not go on to a
// scrolling ancestor.
class EventTrigger : public Behaviour,
                     public IPointerEnterHandler, public IPointerExitHandler, public IPointerDownHandler,
                     public IPointerUpHandler, public IPointerClickHandler, public IInitializePotentialDragHandler,
                     public IBeginDragHandler, public IDragHandler, public IEndDragHandler, public IDropHandler,
                     public IScrollHandler, public ISelectHandler, public IDeselectHandler,
                     public IUpdateSelectedHandler, public ISubmitHandler, public ICancelHandler {
 public:
  const char* TypeName() const override { return "EventTrigger"; }
  using Listener = Delegate<void(std::shared_ptr<PointerEventData>)>;
  // A listener may keep the pointer it is given, but the event system reuses one object per
  // pointer, so the fields change with later input. Copy the values that must last.
  void AddListener(EventTriggerType type, Listener l);
  void RemoveListener(EventTriggerType type, const Listener& l);
  void Clear();
  void OnDestroy() override { Clear(); }

  void OnPointerEnter(PointerEventData& e) override { Fire(EventTriggerType::PointerEnter, e); }
  void OnPointerExit(PointerEventData& e) override { Fire(EventTriggerType::PointerExit, e); }
  void OnPointerDown(PointerEventData& e) override { Fire(EventTriggerType::PointerDown, e); }
  void OnPointerUp(PointerEventData& e) override { Fire(EventTriggerType::PointerUp, e); }
  void OnPointerClick(PointerEventData& e) override { Fire(EventTriggerType::PointerClick, e); }
  void OnInitializePotentialDrag(PointerEventData& e) override { Fire(EventTriggerType::InitializePotentialDrag, e); }
  void OnBeginDrag(PointerEventData& e) override { Fire(EventTriggerType::BeginDrag, e); }
  void OnDrag(PointerEventData& e) override { Fire(EventTriggerType::Drag, e); }
  void OnEndDrag(PointerEventData& e) override { Fire(EventTriggerType::EndDrag, e); }
  void OnDrop(PointerEventData& e) override { Fire(EventTriggerType::Drop, e); }
  void OnScroll(PointerEventData& e) override { Fire(EventTriggerType::Scroll, e); }
  void OnSelect(BaseEventData& e) override { Fire(EventTriggerType::Select, e); }
  void OnDeselect(BaseEventData& e) override { Fire(EventTriggerType::Deselect, e); }
  void OnUpdateSelected(BaseEventData& e) override { Fire(EventTriggerType::UpdateSelected, e); }
  void OnSubmit(BaseEventData& e) override { Fire(EventTriggerType::Submit, e); }
  void OnCancel(BaseEventData& e) override { Fire(EventTriggerType::Cancel, e); }

 private:
  // type must be below Count. The overrides pass fixed kinds, so it is not checked here.
  void Fire(EventTriggerType type, BaseEventData& e);
  std::array<HandlerChain<std::shared_ptr<PointerEventData>>, static_cast<size_t>(EventTriggerType::Count)> chains_;
};

}  // namespace engine::ui
