/*
 * Keeps keyed callbacks in one vector and calls the eligible ones on each Run in ascending order,
 * ties going to the earlier registration. Sorting or erasing during a pass would shift entries
 * under the index loop, so changes made by callbacks only append or mark, and needsCleanup_ puts
 * the tidying off until the pass ends.
 */
#include "engine/late_frame.h"

#include <algorithm>

#include "engine/world.h"

namespace engine {

void LateFrameRegistry::Register(const void* key, Handle<Component> owner, bool hasOwner, int order,
                                 Callback callback) {
  for (Entry& e : entries_) {
    // A live key keeps its old callback, sequence and firstFrame; the callback passed in is
    // dropped.
    if (e.key == key && !e.removed) {
      e.owner = owner;
      e.hasOwner = hasOwner;
      e.order = order;
      if (!running_) Sort();
      else needsCleanup_ = true;
      return;
    }
  }
  // Registered during frame 7, an entry gets firstFrame 8, so the running loop reaches it but
  // skips it.
  entries_.push_back({key, owner, hasOwner, order, nextSequence_++, currentFrame_ + 1,
                      std::make_shared<Callback>(std::move(callback)), false});
  if (!running_) Sort();
  else needsCleanup_ = true;
}

void LateFrameRegistry::Remove(const void* key) {
  for (Entry& e : entries_) {
    if (e.key == key && !e.removed) {
      e.removed = true;
      // A callback that removes itself stays alive until it returns, because Run holds its own
      // reference.
      e.callback.reset();
      needsCleanup_ = true;
    }
  }
  if (!running_ && needsCleanup_) Sort();
}

bool LateFrameRegistry::Contains(const void* key) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.key == key && !e.removed; });
}

void LateFrameRegistry::Sort() {
  std::erase_if(entries_, [](const Entry& e) { return e.removed; });
  std::stable_sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
    return a.order != b.order ? a.order < b.order : a.sequence < b.sequence;
  });
  needsCleanup_ = false;
}

void LateFrameRegistry::Run(long long frame, float frameTime) {
  currentFrame_ = frame;
  if (needsCleanup_) Sort();
  running_ = true;
  // Index loop: callbacks may register more entries (appended, called from the next frame).
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].removed || entries_[i].firstFrame > frame) continue;
    if (entries_[i].hasOwner && !entries_[i].owner) {
      entries_[i].removed = true;
      needsCleanup_ = true;
      continue;
    }
    std::shared_ptr<Callback> cb = entries_[i].callback;  // the entry may move if the callback registers
    try {
      if (cb && *cb) (*cb)(frameTime);
    } catch (...) {
      ReportHandlerFailure("late-frame callback");
    }
  }
  running_ = false;
  if (needsCleanup_) Sort();
}

}  // namespace engine
