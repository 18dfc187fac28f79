#include "app/event_manager.h"

#include <time.h>

#include <cstdio>

#include "util/log_utils.h"

namespace {
// The budget counts whole milliseconds; the coarse monotonic clock is precise
// enough for that and costs a fraction of the fine one, which matters because
// it is read after every delivered event.
int64_t BudgetClockMillis() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

std::string Describe(const EventHandler& h) {
  const engine::DelegateKey* k = h.key();
  char buf[64];
  std::snprintf(buf, sizeof buf, "Delegate(target=%p, function=%p)", k ? k->target : nullptr,
                k ? k->function : nullptr);
  return buf;
}
}  // namespace

EventManager::EventManager() {
  for (auto& q : _eventQueueList) q.reserve(16);
}

bool EventManager::AddListener(uint32_t eventId, const EventHandler& handler) {
  Chain* found = FindChain(eventId);
  Chain& chain = found ? *found : _listenerMap[eventId];
  if (chain.ContainsSameObject(handler)) {
    LogUtils::LogWarning("AddListener-Repeat Event Handler On Event:{0},Handler:{1}", eventId, Describe(handler));
    return false;
  }
  chain.Add(handler);
  return true;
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
  if (!event) {
    LogUtils::LogError("Invalid event in TriggerEvent()");
    return false;
  }
  uint32_t id = event->GetEventType();
  const Chain* chain = FindChain(id);
  if (!chain || chain->empty()) {
    LogUtils::Log("TriggerEvent-No One is listening this Event:{0}", id);
    return false;
  }
  // The chain walks the list it had when invocation began, so handlers may
  // add or remove listeners; map entries stay put because keys are never erased.
  chain->Invoke(event);
  return true;
}

bool EventManager::QueueEvent(const EventPtr& event) {
  if (!event) {
    LogUtils::LogError("Invalid event in QueueEvent()");
    return false;
  }
  uint32_t id = event->GetEventType();
  const Chain* chain = FindChain(id);
  if (!chain || chain->empty()) {
    LogUtils::LogError("SkipEvent No One is listening this Event:{0}", id);
    return false;
  }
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

  const int64_t start = BudgetClockMillis();
  // Deliver by index; a handler failure leaves the rest in the now inactive
  // queue, which the next swap empties.
  for (size_t i = 0; i < pending.size(); ++i) {
    EventPtr event = std::move(pending[i].event);
    pending[i].chain->Invoke(event);  // an emptied chain invokes nothing
    if (maxMillis != 0) {
      if (BudgetClockMillis() - start >= maxMillis) {
        if (i + 1 == pending.size()) {
          pending.clear();
          return true;
        }
        // Undelivered events go before those queued during this call.
        active.insert(active.begin(), std::make_move_iterator(pending.begin() + static_cast<std::ptrdiff_t>(i + 1)),
                      std::make_move_iterator(pending.end()));
        pending.clear();
        return false;
      }
    }
  }
  pending.clear();
  return true;
}
