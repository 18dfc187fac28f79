#pragma once
// Pointer listeners: components that turn the event system's notices on a UI
// element into handler chains that scripts and the widgets fill. Each is
// obtained with Get(node), which returns the one on the node or adds one.
#include <functional>
#include <memory>

#include "engine/delegate.h"
#include "engine/routine.h"
#include "engine/ui/event_trigger.h"

namespace engine {
class Node;
}

using engine::ui::BaseEventData;
using engine::ui::PointerEventData;
using VoidDelegate = engine::Delegate<void(engine::Node*)>;
using PointerDelegate = engine::Delegate<void(engine::Node*, std::shared_ptr<PointerEventData>)>;
using VoidChain = engine::HandlerChain<engine::Node*>;
using PointerChain = engine::HandlerChain<engine::Node*, std::shared_ptr<PointerEventData>>;

// The long-press countdown both long-press listeners run: it takes the fixed
// time step once per frame while the element is held, then fires.
class LongTap {
 public:
  // Restarts the countdown from the full `seconds` when a handler is set and
  // the time is above 0.
  void Press(engine::Behaviour& owner, const PointerChain& onLongTap, float seconds, PointerEventData& press,
             std::function<void()> beforeFire = {});
  void Cancel();
  bool running() const { return countdown_ && !countdown_.done(); }
  bool isDown = false;

 private:
  engine::Routine Countdown(engine::Node* node, const PointerChain* onLongTap, float seconds,
                            std::shared_ptr<PointerEventData> press, std::function<void()> beforeFire);
  engine::RoutineHandle countdown_;
};

// Every pointer and selection notice, plus a long-press; a click that ends a
// drag or a long-press is not a click.
class LumoEventListener final : public engine::ui::EventTrigger {
 public:
  const char* TypeName() const override { return "LumoEventListener"; }
  static LumoEventListener* Get(engine::Node* node);

  VoidChain onClick, onSelect, onUpdateSelect, onSubmit;
  PointerChain onDown, onUp, onEnter, onExit, onDragBegin, onDrag, onDragEnd, onScroll, onLongTap;
  float LongTapTime = 0.5f;
  void SetLongTapTime(float seconds) { LongTapTime = seconds; }
  bool isDown() const { return longTap_.isDown; }
  bool isInDrag() const { return isInDrag_; }
  bool isInLongTap() const { return isInLongTap_; }

  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnPointerEnter(PointerEventData& e) override;
  void OnPointerExit(PointerEventData& e) override;
  void OnPointerClick(PointerEventData& e) override;
  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;
  void OnScroll(PointerEventData& e) override;
  void OnSelect(BaseEventData& e) override;
  void OnUpdateSelected(BaseEventData& e) override;
  void OnSubmit(BaseEventData& e) override;
  // Empties all thirteen chains.
  void OnDestroy() override;

 private:
  LongTap longTap_;
  bool isInDrag_ = false, isInLongTap_ = false;
};

class LumoClickListener final : public engine::Behaviour, public engine::ui::IPointerClickHandler {
 public:
  const char* TypeName() const override { return "LumoClickListener"; }
  static LumoClickListener* Get(engine::Node* node);
  VoidChain onClick;
  void OnPointerClick(PointerEventData& e) override;
  void OnDestroy() override { onClick.Clear(); }
};

// Long-press only; off until LongTapTime is set above 0.
class LumoLongTapListener final : public engine::Behaviour,
                                  public engine::ui::IPointerDownHandler,
                                  public engine::ui::IPointerUpHandler {
 public:
  const char* TypeName() const override { return "LumoLongTapListener"; }
  static LumoLongTapListener* Get(engine::Node* node);
  PointerChain onLongTap;
  float LongTapTime = 0;
  void SetLongTapTime(float seconds) { LongTapTime = seconds; }
  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnDestroy() override { onLongTap.Clear(); }

 private:
  LongTap longTap_;
};

