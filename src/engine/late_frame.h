#pragma once
// The late-frame callback registry of the UI package: callbacks that run once
// per frame after every component's regular update, in ascending order.
#include <functional>
#include <memory>
#include <vector>

#include "engine/component.h"

namespace engine {

class LateFrameRegistry {
 public:
  using Callback = std::function<void(float frameTime)>;

  // Registers (or, for a key already registered, only re-orders and re-owns)
  // a callback. It is first called in the frame after this one. A callback
  // whose owner has been destroyed is not called again; a null owner means none.
  void Register(const void* key, Handle<Component> owner, bool hasOwner, int order, Callback callback);
  // The callback is not called again, from this pass on.
  void Remove(const void* key);
  bool Contains(const void* key) const;

  // Called by the player once per frame after LateUpdate.
  void Run(long long frame, float frameTime);

 private:
  struct Entry {
    const void* key;
    Handle<Component> owner;
    bool hasOwner;
    int order;
    long long sequence;    // registration order among equal orders
    long long firstFrame;  // not called before this frame
    std::shared_ptr<Callback> callback;  // shared so a pass can hold it without copying
    bool removed;
  };
  void Sort();
  std::vector<Entry> entries_;
  long long nextSequence_ = 0;
  long long currentFrame_ = 0;
  bool running_ = false;
  bool needsCleanup_ = false;
};

}  // namespace engine
