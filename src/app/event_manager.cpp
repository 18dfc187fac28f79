#include "app/event_manager.h"

#include <cstdio>

#include "util/log_utils.h"

namespace {
// The first instant at which `millis` whole milliseconds have passed since
// `start` (in the clock's milliseconds, as the budget counts them): comparing
// each reading with it needs no division.
timespec BudgetDeadline(const timespec& start, int64_t millis) {
  const int64_t at = static_cast<int64_t>(start.tv_sec) * 1000 + start.tv_nsec / 1000000 + millis;
  return {static_cast<time_t>(at / 1000), static_cast<long>(at % 1000 * 1000000)};
}

bool Reached(const timespec& now, const timespec& deadline) {
  return now.tv_sec != deadline.tv_sec ? now.tv_sec > deadline.tv_sec : now.tv_nsec >= deadline.tv_nsec;
}

// The refusals log out of line, so the delivery paths keep a small frame.
[[gnu::cold, gnu::noinline]] bool RefuseInvalid(const char* what) {
  LogUtils::LogError(what);
  return false;
}
[[gnu::cold, gnu::noinline]] bool RefuseUnheard(bool queued, uint32_t id) {
  if (queued)
    LogUtils::LogError("SkipEvent No One is listening this Event:{0}", id);
  else
    LogUtils::Log("TriggerEvent-No One is listening this Event:{0}", id);
  return false;
}

std::string Describe(const EventHandler& h) {
  const engine::DelegateKey* k = h.key();
  char buf[64];
  std::snprintf(buf, sizeof buf, "Delegate(target=%p, function=%p)", k ? k->target : nullptr,
                k ? k->function : nullptr);
  return buf;
}
}  // namespace

// The budget counts whole milliseconds; the coarse monotonic clock is precise
// enough for that and costs a fraction of the fine one, which matters because
// it is read after every delivered event.
EventManager::EventManager() : EventManager(coarse_clock::FastestRead()) {}

EventManager::EventManager(coarse_clock::ReadFn readClock) : _readClock(readClock) {
  for (auto& q : _eventQueueList) q.reserve(16);
}

bool EventManager::AddListener(uint32_t eventId, const EventHandler& handler) {
  // The common case (another new handler for the id used last) makes no call.
  if (_lastChain && _lastId == eventId && _lastChain->AddIfNewAndCheap(handler)) return true;
  return AddListenerChecked(eventId, handler);
}

bool EventManager::AddListenerChecked(uint32_t eventId, const EventHandler& handler) {
  Chain* chain = FindChain(eventId);
  if (!chain) [[unlikely]]
    chain = &NewChain(eventId);
  if (chain->ContainsSameObject(handler)) [[unlikely]]
    return RefuseRepeat(eventId, handler);
  chain->Add(handler);
  return true;
}

EventManager::Chain& EventManager::NewChain(uint32_t eventId) {
  Chain& chain = _listenerMap[eventId];
  _lastId = eventId;
  _lastChain = &chain;
  return chain;
}

bool EventManager::RefuseRepeat(uint32_t eventId, const EventHandler& handler) {
  LogUtils::LogWarning("AddListener-Repeat Event Handler On Event:{0},Handler:{1}", eventId, Describe(handler));
  return false;
}

bool EventManager::RemoveListener(uint32_t eventId, const EventHandler& handler) {
  auto it = _listenerMap.find(eventId);
  if (it == _listenerMap.end()) {
    LogUtils::LogWarning("RemoveListener-No this Event:{0}", eventId);
    return false;
  }
  it->second.Remove(handler);
  return true;
}

EventManager::Chain* EventManager::FindChainSlow(uint32_t eventId) {
  auto it = _listenerMap.find(eventId);
  if (it == _listenerMap.end()) return nullptr;
  _lastId = eventId;
  _lastChain = &it->second;
  return _lastChain;
}

bool EventManager::EventHaveListener(uint32_t eventId) const {
  auto it = _listenerMap.find(eventId);
  return it != _listenerMap.end() && !it->second.empty();
}

bool EventManager::TriggerEvent(const EventPtr& event) {
  if (!event) [[unlikely]]
    return RefuseInvalid("Invalid event in TriggerEvent()");
  uint32_t id = event->GetEventType();
  const Chain* chain = FindChain(id);
  if (!chain || chain->empty()) [[unlikely]]
    return RefuseUnheard(false, id);
  // The chain walks the list it had when invocation began, so handlers may
  // add or remove listeners; map entries stay put because keys are never erased.
  chain->Invoke(event);
  return true;
}

bool EventManager::QueueEvent(const EventPtr& event) {
  // The common case (another event of the id used last, into a queue with
  // room) calls nothing but the id's getter, so it needs no frame of its own.
  std::vector<Queued>& queue = _eventQueueList[_activeQueue];
  if (event && _lastChain && queue.size() < queue.capacity() && event->GetEventType() == _lastId &&
      !_lastChain->empty()) [[likely]] {
    queue.push_back({event, _lastChain});
    return true;
  }
  return QueueEventChecked(event);
}

bool EventManager::QueueEventChecked(const EventPtr& event) {
  if (!event) [[unlikely]]
    return RefuseInvalid("Invalid event in QueueEvent()");
  uint32_t id = event->GetEventType();
  const Chain* chain = FindChain(id);
  if (!chain || chain->empty()) [[unlikely]]
    return RefuseUnheard(true, id);
  _eventQueueList[_activeQueue].push_back({event, chain});
  return true;
}

bool EventManager::QueueSimpleEvent(uint32_t eventId) {
  return QueueEvent(std::make_shared<SimpleEventData>(eventId, UnixTimeNow()));
}

bool EventManager::AbortEvent(uint32_t eventId, bool allOfType) {
  if (!EventHaveListener(eventId)) return false;
  auto& queue = _eventQueueList[_activeQueue];
  for (auto it = queue.begin(); it != queue.end();) {
    if (it->event->GetEventType() == eventId) {
      it = queue.erase(it);
      if (!allOfType) break;
    } else {
      ++it;
    }
  }
  return true;
}

bool EventManager::Update(int64_t maxMillis) {
  std::vector<Queued>& pending = _eventQueueList[_activeQueue];
  if (pending.empty()) return true;
  _activeQueue = (_activeQueue + 1) % MaxEventQueue;
  std::vector<Queued>& active = _eventQueueList[_activeQueue];
  active.clear();

  // The clock is read only while events are left: after the last one the
  // answer is true whatever it says, so a single waiting event needs none.
  const bool timed = maxMillis != 0 && pending.size() > 1;
  const timespec deadline = timed ? BudgetDeadline(BudgetClock(), maxMillis) : timespec{};
  // Deliver by index, re-reading the size: a handler that pumps the bus
  // itself empties this queue under the loop. A handler failure leaves the
  // rest in the now inactive queue, which the next swap empties.
  for (size_t i = 0; i < pending.size(); ++i) {
    const Chain* chain = pending[i].chain;
    EventPtr event = std::move(pending[i].event);
    chain->Invoke(event);  // an emptied chain invokes nothing
    if (timed && i + 1 < pending.size() && Reached(BudgetClock(), deadline)) [[unlikely]] {
      Defer(pending, i + 1, active);
      return false;
    }
  }
  pending.clear();
  return true;
}

void EventManager::Defer(std::vector<Queued>& pending, size_t from, std::vector<Queued>& active) {
  // Undelivered events go before those queued during this call.
  active.insert(active.begin(), std::make_move_iterator(pending.begin() + static_cast<std::ptrdiff_t>(from)),
                std::make_move_iterator(pending.end()));
  pending.clear();
}
