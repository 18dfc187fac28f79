#pragma once
// Scripts see a Watched field of an engine class as its value:
// `.Variable(name, &C::field)` reads the value, and a script's write goes
// through the field's assignment, which tells the node that what it draws
// changed.
#include "engine/watched.h"
#include "lua/class_builder.h"

namespace lua {

template <class T>
struct FieldValue<engine::Watched<T>> {
  using Type = T;
  static const T& Read(const engine::Watched<T>& field) { return field.value(); }
};

}  // namespace lua
