#pragma once
// Watched<T>: a field of a component that what is drawn depends on (the UI
// toolkit's fields). Reads are plain; a write of a different value tells the
// component's node (`Node::NotifyChanged`), so the canvas pass visits that
// node and skips every node nobody told. Members of the value are read
// through `->` (`rt->sizeDelta->x`); a member changes by writing the whole
// value. A shared pointer reads like one (`font->name()`, `sprite.get()`).
#include <memory>
#include <type_traits>
#include <utility>

#include "engine/component.h"
#include "engine/node.h"

namespace engine {

template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};

template <class T>
class Watched {
 public:
  explicit Watched(const Component* owner, T value = T{}) : value_(std::move(value)), owner_(owner) {}
  Watched(const Watched&) = delete;
  Watched& operator=(const Watched& other) { return *this = other.value_; }

  Watched& operator=(const T& value) {
    if (!(value_ == value)) {
      value_ = value;
      Changed();
    }
    return *this;
  }
  Watched& operator=(T&& value) {
    if (!(value_ == value)) {
      value_ = std::move(value);
      Changed();
    }
    return *this;
  }

  const T& value() const { return value_; }
  operator const T&() const { return value_; }
  const T* operator->() const
    requires(!IsSharedPtr<T>::value)
  {
    return &value_;
  }
  auto operator->() const
    requires IsSharedPtr<T>::value
  {
    return value_.get();
  }
  auto get() const
    requires IsSharedPtr<T>::value
  {
    return value_.get();
  }
  explicit operator bool() const
    requires IsSharedPtr<T>::value
  {
    return value_ != nullptr;
  }

  // The value's storage, for code that writes through a typed address (the
  // template reader, animation curves) and tells the node itself after.
  T* storage() { return &value_; }

  friend bool operator==(const Watched& a, const T& b) { return a.value_ == b; }
  friend bool operator==(const Watched& a, const Watched& b) { return a.value_ == b.value_; }

 private:
  void Changed() const {
    if (const Node* n = owner_->node()) n->NotifyChanged();
  }
  T value_;
  const Component* owner_;
};

}  // namespace engine
