#pragma once
// Null tests for engine objects. Destruction is deferred to the end of the
// frame, so an object marked for destruction still counts as present until then.
#include "engine/object.h"

class EngineObjExtention {
 public:
  // A raw pointer cannot tell that its object has gone; it is null only when
  // it is null. Code that may outlive the object holds a handle instead.
  static bool IsNull(const engine::Object* object) { return object == nullptr; }
  // True for an empty handle and for one whose object has been destroyed.
  template <class T>
  static bool IsNull(const engine::Handle<T>& handle) {
    return handle.Get() == nullptr;
  }
};
