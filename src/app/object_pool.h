#pragma once
// ObjectPool<T>: instances to reuse, taken and stored under the pool's lock.
#include <memory>
#include <mutex>
#include <vector>

template <class T>
class ObjectPool {
 public:
  ObjectPool() = default;
  explicit ObjectPool(size_t size) { Init(size); }

  void Init(size_t size) {
    std::vector<std::unique_ptr<T>> fresh;
    fresh.reserve(size);
    for (size_t i = 0; i < size; ++i) fresh.push_back(std::make_unique<T>());
    std::lock_guard<std::mutex> guard(_lock);
    _objStack = std::move(fresh);
  }
  // A stored instance, or a new one when none is stored.
  std::unique_ptr<T> GetObject() {
    {
      std::lock_guard<std::mutex> guard(_lock);
      if (!_objStack.empty()) {
        std::unique_ptr<T> obj = std::move(_objStack.back());
        _objStack.pop_back();
        return obj;
      }
    }
    return std::make_unique<T>();
  }
  void Store(std::unique_ptr<T> obj) {
    if (!obj) return;
    std::lock_guard<std::mutex> guard(_lock);
    _objStack.push_back(std::move(obj));
  }
  void Clear() {
    std::lock_guard<std::mutex> guard(_lock);
    _objStack.clear();
  }
  size_t Count() const {
    std::lock_guard<std::mutex> guard(_lock);
    return _objStack.size();
  }
  // The stored instances, bottom of the stack first.
  std::vector<T*> GetIter() const {
    std::lock_guard<std::mutex> guard(_lock);
    std::vector<T*> out;
    for (const auto& o : _objStack) out.push_back(o.get());
    return out;
  }

 private:
  mutable std::mutex _lock;
  std::vector<std::unique_ptr<T>> _objStack;
};
