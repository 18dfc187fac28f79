/*
 * Each notice is an interface with one method, so a component's base list is its subscription and
 * a sender finds the takers with dynamic_cast. Pointer, drag and scroll notices carry
 * PointerEventData, while selection, submit and cancel notices are declared with the plainer
 * BaseEventData. Handlers get the event by reference, so what one writes to it, such as the used
 * flag, is seen by the next.
 */
#pragma once
// The notices a component can take from the event system: a component
// derives from the handlers it wants.
#include "engine/ui/event_data.h"

namespace engine::ui {

// Each handler inherits this virtually, so a component taking several notices holds one copy and
// converts to it without ambiguity. Going from here down to a handler needs dynamic_cast, since
// static_cast cannot cross a virtual base.
struct IEventSystemHandler {
  virtual ~IEventSystemHandler() = default;
};
struct IPointerEnterHandler : virtual IEventSystemHandler { virtual void OnPointerEnter(PointerEventData& e) = 0; };
struct IPointerExitHandler : virtual IEventSystemHandler { virtual void OnPointerExit(PointerEventData& e) = 0; };
struct IPointerDownHandler : virtual IEventSystemHandler { virtual void OnPointerDown(PointerEventData& e) = 0; };
struct IPointerUpHandler : virtual IEventSystemHandler { virtual void OnPointerUp(PointerEventData& e) = 0; };
struct IPointerClickHandler : virtual IEventSystemHandler { virtual void OnPointerClick(PointerEventData& e) = 0; };
struct IInitializePotentialDragHandler : virtual IEventSystemHandler {
  virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
struct IBeginDragHandler : virtual IEventSystemHandler { virtual void OnBeginDrag(PointerEventData& e) = 0; };
struct IDragHandler : virtual IEventSystemHandler { virtual void OnDrag(PointerEventData& e) = 0; };
struct IEndDragHandler : virtual IEventSystemHandler { virtual void OnEndDrag(PointerEventData& e) = 0; };
struct IDropHandler : virtual IEventSystemHandler { virtual void OnDrop(PointerEventData& e) = 0; };
struct IScrollHandler : virtual IEventSystemHandler { virtual void OnScroll(PointerEventData& e) = 0; };
struct ISelectHandler : virtual IEventSystemHandler { virtual void OnSelect(BaseEventData& e) = 0; };
struct IDeselectHandler : virtual IEventSystemHandler { virtual void OnDeselect(BaseEventData& e) = 0; };
struct IUpdateSelectedHandler : virtual IEventSystemHandler { virtual void OnUpdateSelected(BaseEventData& e) = 0; };
struct ISubmitHandler : virtual IEventSystemHandler { virtual void OnSubmit(BaseEventData& e) = 0; };
struct ICancelHandler : virtual IEventSystemHandler { virtual void OnCancel(BaseEventData& e) = 0; };

}  // namespace engine::ui
