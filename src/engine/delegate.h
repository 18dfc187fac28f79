#pragma once
// Delegates and handler chains.
//
// A Delegate is a shared reference to a callable, like a delegate object of a
// managed runtime: copies are the *same* handler object (identity), while two
// separately made delegates that call the same function on the same target
// are *equal* (they carry the same key). Event buses use identity to refuse
// repeats and equality to remove.
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

// What makes two delegates equal: the target object and the function.
struct DelegateKey {
  const void* target = nullptr;
  const void* function = nullptr;
  bool operator==(const DelegateKey&) const = default;
};

template <class Sig>
class Delegate;

template <class R, class... A>
class Delegate<R(A...)> {
 public:
  Delegate() = default;
  Delegate(std::nullptr_t) {}
  // A delegate over a callable with an explicit equality key.
  Delegate(std::function<R(A...)> fn, DelegateKey key)
      : impl_(std::make_shared<Impl>(Impl{std::move(fn), key})) {}
  // A delegate over any callable; it is equal only to its own copies.
  template <class F, class = std::enable_if_t<std::is_invocable_r_v<R, F&, A...> &&
                                              !std::is_same_v<std::decay_t<F>, Delegate>>>
  Delegate(F fn) : impl_(std::make_shared<Impl>(Impl{std::function<R(A...)>(std::move(fn)), {}})) {
    impl_->key = {impl_.get(), nullptr};
  }
  // A delegate calling `Method` on `target`; equal to every other delegate so made.
  template <auto Method, class T>
  static Delegate Bind(T* target) {
    return Delegate([target](A... a) -> R { return (target->*Method)(std::forward<A>(a)...); },
                    DelegateKey{target, reinterpret_cast<const void*>(&Thunk<Method, T>)});
  }

  R operator()(A... a) const { return impl_->fn(std::forward<A>(a)...); }
  explicit operator bool() const { return impl_ && impl_->fn; }
  bool operator==(const Delegate& o) const {
    if (!impl_ || !o.impl_) return impl_ == o.impl_;
    return impl_->key == o.impl_->key;
  }
  bool SameObject(const Delegate& o) const { return impl_ == o.impl_; }
  const DelegateKey* key() const { return impl_ ? &impl_->key : nullptr; }

 private:
  struct Impl {
    std::function<R(A...)> fn;
    DelegateKey key;
  };
  template <auto Method, class T>
  static void Thunk() {}
  std::shared_ptr<Impl> impl_;
};

// An ordered list of delegates of one signature. Invocation works on the list
// as it was when invocation began (copy on write), so handlers may add or
// remove handlers while the chain runs. Invoking allocates nothing and costs
// no reference counting: a list replaced while it is being walked is retired
// until the outermost invocation ends.
template <class... A>
class HandlerChain {
 public:
  using Handler = Delegate<void(A...)>;

  HandlerChain() = default;
  HandlerChain(const HandlerChain& o) : entries_(o.entries_) {}
  HandlerChain& operator=(const HandlerChain& o) {
    Replace(o.entries_);
    return *this;
  }

  void Add(Handler h) {
    auto next = std::make_shared<std::vector<Handler>>(entries_ ? *entries_ : std::vector<Handler>{});
    next->push_back(std::move(h));
    Replace(std::move(next));
  }
  // Removes the last entry equal to `h`; returns whether one was removed.
  bool Remove(const Handler& h) {
    if (!entries_) return false;
    for (size_t i = entries_->size(); i-- > 0;) {
      if ((*entries_)[i] == h) {
        auto next = std::make_shared<std::vector<Handler>>(*entries_);
        next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
        Replace(next->empty() ? nullptr : std::move(next));
        return true;
      }
    }
    return false;
  }
  bool ContainsSameObject(const Handler& h) const {
    if (!entries_) return false;
    for (const Handler& e : *entries_)
      if (e.SameObject(h)) return true;
    return false;
  }
  bool empty() const { return !entries_ || entries_->empty(); }
  size_t size() const { return entries_ ? entries_->size() : 0; }
  void Clear() { Replace(nullptr); }
  // Calls every entry in order; an entry that throws ends the invocation.
  void Invoke(A... a) const {
    const std::vector<Handler>* list = entries_.get();
    if (!list) return;
    ++invoking_;
    struct Done {
      const HandlerChain* chain;
      ~Done() {
        if (--chain->invoking_ == 0 && !chain->retired_.empty()) chain->retired_.clear();
      }
    } done{this};
    for (const Handler& h : *list)
      if (h) h(a...);
  }

 private:
  void Replace(std::shared_ptr<const std::vector<Handler>> next) {
    if (invoking_ > 0 && entries_) retired_.push_back(std::move(entries_));
    entries_ = std::move(next);
  }

  std::shared_ptr<const std::vector<Handler>> entries_;
  mutable int invoking_ = 0;  // depth of running invocations
  mutable std::vector<std::shared_ptr<const std::vector<Handler>>> retired_;  // lists still being walked
};

}  // namespace engine
