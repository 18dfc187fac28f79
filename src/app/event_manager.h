#pragma once
// The event bus: events are triggered (delivered at once) or queued (delivered
// when the bus is pumped, within a time budget).
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "app/event_data.h"
#include "engine/delegate.h"
#include "util/coarse_clock.h"

using EventHandler = engine::Delegate<void(const EventPtr&)>;

class IEventMgr {
 public:
  virtual ~IEventMgr() = default;
  virtual bool AddListener(uint32_t eventId, const EventHandler& handler) = 0;
  virtual bool RemoveListener(uint32_t eventId, const EventHandler& handler) = 0;
  virtual bool TriggerEvent(const EventPtr& event) = 0;
  virtual bool QueueEvent(const EventPtr& event) = 0;
  virtual bool QueueSimpleEvent(uint32_t eventId) = 0;
  virtual bool AbortEvent(uint32_t eventId, bool allOfType) = 0;
  // Budget in milliseconds; 0 means no budget.
  virtual bool Update(int64_t maxMillis) = 0;
};

class EventManager final : public IEventMgr {
 public:
  static constexpr int MaxEventQueue = 2;

  EventManager();
  // Counts the budget on `readClock`, called as clock_gettime with
  // CLOCK_MONOTONIC_COARSE: tests drive the budget with a clock of their own.
  explicit EventManager(coarse_clock::ReadFn readClock);
  bool AddListener(uint32_t eventId, const EventHandler& handler) override;
  bool RemoveListener(uint32_t eventId, const EventHandler& handler) override;
  bool TriggerEvent(const EventPtr& event) override;
  bool QueueEvent(const EventPtr& event) override;
  bool QueueSimpleEvent(uint32_t eventId) override;
  bool AbortEvent(uint32_t eventId, bool allOfType) override;
  bool Update(int64_t maxMillis) override;
  bool EventHaveListener(uint32_t eventId) const;

 private:
  using Chain = engine::HandlerChain<const EventPtr&>;
  std::unordered_map<uint32_t, Chain> _listenerMap;
  // A queued event with its id's chain, looked up when it was queued: chains
  // stay where they are (keys are never erased), and delivery asks the chain
  // whether it still has a listener.
  struct Queued {
    EventPtr event;
    const Chain* chain;
  };
  std::vector<Queued> _eventQueueList[MaxEventQueue];
  // Moves the events of `pending` from `from` on to the front of `active`.
  [[gnu::cold, gnu::noinline]] static void Defer(std::vector<Queued>& pending, size_t from, std::vector<Queued>& active);
  int _activeQueue = 0;
  coarse_clock::ReadFn _readClock;
  timespec BudgetClock() const {
    timespec ts;
    _readClock(CLOCK_MONOTONIC_COARSE, &ts);
    return ts;
  }
  // The chain of the id looked up last: a frame raises the same few ids
  // again and again, and the hashed lookup costs more than the delivery.
  // Safe to keep because keys are never erased.
  Chain* FindChain(uint32_t eventId) {
    if (_lastChain && _lastId == eventId) return _lastChain;
    return FindChainSlow(eventId);
  }
  Chain* FindChainSlow(uint32_t eventId);
  [[gnu::noinline]] bool QueueEventChecked(const EventPtr& event);
  [[gnu::noinline]] bool AddListenerChecked(uint32_t eventId, const EventHandler& handler);
  [[gnu::noinline]] Chain& NewChain(uint32_t eventId);
  [[gnu::cold, gnu::noinline]] static bool RefuseRepeat(uint32_t eventId, const EventHandler& handler);
  uint32_t _lastId = 0;
  Chain* _lastChain = nullptr;
};
