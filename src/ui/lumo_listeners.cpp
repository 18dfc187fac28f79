/*
 * Turns pointer and selection notices into calls on handler chains, and times long presses with a
 * routine. A press marks the element as held and starts the countdown, which steps once per frame
 * and invokes the long-press chain when its time runs out. The held flag links the two: clearing
 * it makes a countdown with time left end without firing. In the full listener, drag and
 * long-press flags also decide whether a later click is passed on.
 */
#include "ui/lumo_listeners.h"

#include "engine/node.h"
#include "engine/player.h"

namespace {

// A null node gives null, so callers of the Get functions must check the result when their node
// may be missing.
template <class L>
L* GetOrAdd(engine::Node* node) {
  if (!node) return nullptr;
  if (L* existing = node->GetComponent<L>()) return existing;
  return node->AddComponent<L>();
}

// Shares ownership so that handlers and the countdown can hold the event beyond the notice. The
// event must already be owned by a shared_ptr.
std::shared_ptr<PointerEventData> Shared(PointerEventData& e) { return e.shared_from_this(); }

template <class Chain, class... A>
void Notify(Chain& chain, A&&... args) {
  if (!chain.empty()) chain.Invoke(std::forward<A>(args)...);
}

}  // namespace

// The countdown keeps a pointer to the chain, not a copy, so the chain must outlive the routine.
// The listeners hold both as members.
void LongTap::Press(engine::Behaviour& owner, const PointerChain& onLongTap, float seconds, PointerEventData& press,
                    std::function<void()> beforeFire) {
  if (onLongTap.empty() || seconds <= 0) return;
  Cancel();
  countdown_ = owner.StartRoutine(Countdown(owner.node(), &onLongTap, seconds, Shared(press), std::move(beforeFire)));
}

void LongTap::Cancel() {
  if (countdown_) countdown_.Stop();
  countdown_ = {};
}

// One step per frame. The countdown takes the fixed step, not the frame's
// time, so its length in frames does not depend on the frame rate. Once the
// time is used up it fires, even when the press ended in that frame.
engine::Routine LongTap::Countdown(engine::Node* node, const PointerChain* onLongTap, float t,
                                   std::shared_ptr<PointerEventData> press, std::function<void()> beforeFire) {
  for (;;) {
    if (t > 0 && isDown) {
      engine::Player* player = engine::Player::Current();
      // With a step of 0.02 a press of 0.5 seconds takes about 25 frames.
      t -= player ? player->time().fixedDeltaTime : 0.02f;
      co_await engine::NextFrame{};
      continue;
    }
    // The chain is tested again because its handlers may have been removed while the countdown
    // waited.
    if (t <= 0 && !onLongTap->empty()) {
      if (beforeFire) beforeFire();
      onLongTap->Invoke(node, press);
    }
    co_return;
  }
}

LumoEventListener* LumoEventListener::Get(engine::Node* node) { return GetOrAdd<LumoEventListener>(node); }

// isDown must be set before the countdown takes its first step, or it would end at once. The
// onDown handlers run before Press reads LongTapTime and onLongTap, so changes they make apply to
// this press.
void LumoEventListener::OnPointerDown(PointerEventData& e) {
  isInLongTap_ = false;
  longTap_.isDown = true;
  Notify(onDown, node(), Shared(e));
  // The flag is set just before the chain fires, so handlers already see isInLongTap() as true. It
  // stays set until the next press, which lets OnPointerClick drop the click that follows.
  longTap_.Press(*this, onLongTap, LongTapTime, e, [this] { isInLongTap_ = true; });
}

// The countdown stops before the onUp handlers run, while isDown() still reads true for them.
void LumoEventListener::OnPointerUp(PointerEventData& e) {
  longTap_.Cancel();
  Notify(onUp, node(), Shared(e));
  longTap_.isDown = false;
}

void LumoEventListener::OnPointerEnter(PointerEventData& e) { Notify(onEnter, node(), Shared(e)); }

// Leaving the element does not stop the routine here; the cleared flag ends it at its next step if
// time is left.
void LumoEventListener::OnPointerExit(PointerEventData& e) {
  Notify(onExit, node(), Shared(e));
  longTap_.isDown = false;
}

// Drops a click that arrives before OnEndDrag, or after a long press that has fired since the last
// press.
void LumoEventListener::OnPointerClick(PointerEventData&) {
  if (!isInDrag_ && !isInLongTap_) Notify(onClick, node());
}

void LumoEventListener::OnBeginDrag(PointerEventData& e) {
  isInDrag_ = true;
  Notify(onDragBegin, node(), Shared(e));
}

void LumoEventListener::OnDrag(PointerEventData& e) { Notify(onDrag, node(), Shared(e)); }

void LumoEventListener::OnEndDrag(PointerEventData& e) {
  isInDrag_ = false;
  Notify(onDragEnd, node(), Shared(e));
}

void LumoEventListener::OnScroll(PointerEventData& e) { Notify(onScroll, node(), Shared(e)); }
void LumoEventListener::OnSelect(BaseEventData&) { Notify(onSelect, node()); }
void LumoEventListener::OnUpdateSelected(BaseEventData&) { Notify(onUpdateSelect, node()); }
void LumoEventListener::OnSubmit(BaseEventData&) { Notify(onSubmit, node()); }

// A chain added to this class must be added to one of these two lists as well, or its handlers
// stay attached.
void LumoEventListener::OnDestroy() {
  for (VoidChain* c : {&onClick, &onSelect, &onUpdateSelect, &onSubmit}) c->Clear();
  for (PointerChain* c : {&onDown, &onUp, &onEnter, &onExit, &onDragBegin, &onDrag, &onDragEnd, &onScroll, &onLongTap})
    c->Clear();
  EventTrigger::OnDestroy();
}

LumoClickListener* LumoClickListener::Get(engine::Node* node) { return GetOrAdd<LumoClickListener>(node); }

// Applies no drag or long-press filter, unlike LumoEventListener.
void LumoClickListener::OnPointerClick(PointerEventData&) { Notify(onClick, node()); }

LumoLongTapListener* LumoLongTapListener::Get(engine::Node* node) { return GetOrAdd<LumoLongTapListener>(node); }

void LumoLongTapListener::OnPointerDown(PointerEventData& e) {
  longTap_.isDown = true;
  longTap_.Press(*this, onLongTap, LongTapTime, e);
}

// The countdown sees the cleared flag at its next step and ends there if time is left.
void LumoLongTapListener::OnPointerUp(PointerEventData&) { longTap_.isDown = false; }
