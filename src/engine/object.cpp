#include "engine/object.h"

#include <mutex>
#include <vector>

namespace engine {
namespace {

struct Slot {
  Object* object = nullptr;
  uint32_t generation = 0;
};

// Slots are taken and freed from any thread (singletons may be made off the
// main thread), so the table has one lock.
struct Registry {
  std::mutex lock;
  std::vector<Slot> slots{1};  // slot 0 stays empty
  std::vector<uint32_t> freeList;
  size_t live = 0;
};

Registry& registry() {
  static Registry r;
  return r;
}

}  // namespace

Object::Object() {
  Registry& r = registry();
  std::lock_guard<std::mutex> guard(r.lock);
  uint32_t index;
  if (!r.freeList.empty()) {
    index = r.freeList.back();
    r.freeList.pop_back();
  } else {
    index = static_cast<uint32_t>(r.slots.size());
    r.slots.push_back({});
  }
  Slot& slot = r.slots[index];
  slot.object = this;
  ++slot.generation;
  ref_ = {index, slot.generation};
  ++r.live;
}

Object::~Object() {
  Registry& r = registry();
  std::lock_guard<std::mutex> guard(r.lock);
  Slot& slot = r.slots[ref_.index];
  slot.object = nullptr;
  r.freeList.push_back(ref_.index);
  --r.live;
}

Object* ResolveObject(ObjectRef ref) {
  if (ref.index == 0) return nullptr;
  Registry& r = registry();
  std::lock_guard<std::mutex> guard(r.lock);
  if (ref.index >= r.slots.size()) return nullptr;
  const Slot& slot = r.slots[ref.index];
  return slot.generation == ref.generation ? slot.object : nullptr;
}

size_t LiveObjectCount() {
  std::lock_guard<std::mutex> guard(registry().lock);
  return registry().live;
}

}  // namespace engine
