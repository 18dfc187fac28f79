#pragma once
// Script access to a Watched field of an engine class, for
// `.Property(name, WatchedGetter<C>(&C::field), WatchedSetter<C>(&C::field))`:
// a script's write goes through the field's assignment, which tells the node
// that what it draws changed.
#include <utility>

#include "engine/watched.h"

namespace lua {

template <class C, class B, class T>
auto WatchedGetter(engine::Watched<T> B::*field) {
  return [field](C& self) -> T { return (self.*field).value(); };
}
template <class C, class B, class T>
auto WatchedSetter(engine::Watched<T> B::*field) {
  return [field](C& self, T value) { self.*field = std::move(value); };
}

}  // namespace lua
