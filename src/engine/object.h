#pragma once
// Engine objects and the handles that refer to them.
//
// Every node and component registers in one slot table. A Handle stores the
// slot index and the generation the slot had when the object registered, so a
// handle to a destroyed object reads null even after the slot is reused.
#include <cstdint>
#include <string>

namespace engine {

struct ObjectRef {
  uint32_t index = 0;       // 0 is never a live slot
  uint32_t generation = 0;
  bool operator==(const ObjectRef&) const = default;
};

class Object {
 public:
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  ObjectRef ref() const { return ref_; }
  // A number unique among live objects, stable for the object's life.
  int32_t GetInstanceID() const { return static_cast<int32_t>(ref_.index); }
  // The printable type name, e.g. for singleton node names.
  virtual const char* TypeName() const = 0;
  // True between a deferred Destroy and the end of the frame.
  bool destroyPending() const { return destroyPending_; }

 protected:
  Object();

 private:
  friend class World;
  ObjectRef ref_;
  bool destroyPending_ = false;
};

// The live object in the slot, or null when it was destroyed. Thread-safe.
Object* ResolveObject(ObjectRef ref);
// Number of live engine objects (tests use it to find leaks).
size_t LiveObjectCount();

template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(const T* object) : ref_(object ? object->ref() : ObjectRef{}) {}
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
  Handle(const Handle<U>& other) : ref_(other.ref()) {}

  // The object, or null once it has been destroyed. The slot generation makes
  // the static cast safe: a live match is the very object the handle was made from.
  T* Get() const { return static_cast<T*>(ResolveObject(ref_)); }
  T* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  ObjectRef ref() const { return ref_; }
  bool operator==(const Handle& o) const { return ref_ == o.ref_; }

 private:
  ObjectRef ref_;
};

}  // namespace engine
