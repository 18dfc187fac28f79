#pragma once
// Delegates and handler chains.
//
// A Delegate is a shared reference to a callable, like a delegate object of a
// managed runtime: copies are the *same* handler object (identity), while two
// separately made delegates that call the same function on the same target
// are *equal* (they carry the same key). Event buses use identity to refuse
// repeats and equality to remove.
#include <cstdint>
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

// Marks delegates whose identity is their key: a script function is one
// handler object however many delegates were made from it.
struct IdentityIsKey {};

namespace detail {
// Which chain holds a delegate object, so a chain answers "is this very object
// one of my entries" without walking its entries. Main-thread bookkeeping, like
// the chains themselves.
struct ChainMembership {
  static inline const char kSeveral = 0;  // held by more than one chain: walk to find out
  const void* chain = nullptr;            // the one chain holding it, &kSeveral, or none
  uint32_t entries = 0;                   // how many entries of that chain hold it
  // The delegate's identity is its key (see IdentityIsKey), so membership
  // cannot answer for it. Kept here, in the record's padding, so that adding
  // a handler reads one small group of bytes next to its reference counts.
  bool identityIsKey = false;
};
}  // namespace detail

template <class Sig>
class Delegate;

template <class... A>
class HandlerChain;

template <class R, class... A>
class Delegate<R(A...)> {
 public:
  Delegate() = default;
  Delegate(std::nullptr_t) {}
  // A delegate over a callable with an explicit equality key.
  Delegate(std::function<R(A...)> fn, DelegateKey key)
      : impl_(std::make_shared<Impl>(Impl{{}, std::move(fn), key})) {}
  // The same, for callables whose equal delegates are also the same object.
  Delegate(std::function<R(A...)> fn, DelegateKey key, IdentityIsKey)
      : impl_(std::make_shared<Impl>(Impl{{nullptr, 0, true}, std::move(fn), key})) {}
  // A delegate over any callable; it is equal only to its own copies.
  template <class F, class = std::enable_if_t<std::is_invocable_r_v<R, F&, A...> &&
                                              !std::is_same_v<std::decay_t<F>, Delegate>>>
  Delegate(F fn) : impl_(std::make_shared<Impl>(Impl{{}, std::function<R(A...)>(std::move(fn)), {}})) {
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
  bool SameObject(const Delegate& o) const {
    if (impl_ == o.impl_) return true;
    return impl_ && o.impl_ && impl_->membership.identityIsKey && o.impl_->membership.identityIsKey &&
           impl_->key == o.impl_->key;
  }
  const DelegateKey* key() const { return impl_ ? &impl_->key : nullptr; }

 private:
  template <class...>
  friend class HandlerChain;
  struct Impl {
    // First, next to the reference counts: adding to a chain touches both,
    // so they should share a cache line.
    mutable detail::ChainMembership membership;
    std::function<R(A...)> fn;
    DelegateKey key;
  };
  template <auto Method, class T>
  static void Thunk() {}
  std::shared_ptr<Impl> impl_;
};

// An ordered list of delegates of one signature. An invocation walks the list
// as it was when the invocation began, so handlers may add or remove handlers
// while the chain runs. Adding and removing work in place; only the first
// change made while an invocation walks the list copies it (the walked list is
// retired until the outermost invocation ends). Invoking allocates nothing.
template <class... A>
class HandlerChain {
 public:
  using Handler = Delegate<void(A...)>;

  HandlerChain() = default;
  HandlerChain(const HandlerChain& o) : entries_(o.entries_) {
    for (const Handler& h : entries_) Join(h);
  }
  HandlerChain& operator=(const HandlerChain& o) {
    if (this == &o) return *this;
    std::vector<Handler> copy = o.entries_;
    Clear();
    Writable() = std::move(copy);
    for (const Handler& h : entries_) Join(h);
    return *this;
  }
  ~HandlerChain() {
    for (const Handler& h : entries_) Leave(h);
  }

  void Add(const Handler& h) {
    Join(h);
    Writable().push_back(h);
  }
  // Adds `h` when that is sure to be a first entry and takes no more than a
  // few instructions: `h` is in no chain and not compared by key, the list
  // is not being walked and has room. Returns false, changing nothing,
  // otherwise; the caller then asks ContainsSameObject and calls Add. Event
  // buses add listeners one at a time, thousands of them.
  bool AddIfNewAndCheap(const Handler& h) {
    if (!h.impl_ || walked_ || entries_.size() == entries_.capacity()) return false;
    detail::ChainMembership& m = h.impl_->membership;
    if (m.chain != nullptr || m.identityIsKey) return false;
    m.chain = this;
    m.entries = 1;
    entries_.push_back(h);
    return true;
  }
  // Removes the last entry equal to `h`; returns whether one was removed.
  bool Remove(const Handler& h) {
    for (size_t i = entries_.size(); i-- > 0;) {
      if (entries_[i] == h) {
        std::vector<Handler>& list = Writable();
        Leave(list[i]);
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        return true;
      }
    }
    return false;
  }
  // Whether this very handler object is an entry (see Delegate::SameObject).
  bool ContainsSameObject(const Handler& h) const {
    if (!h.impl_) return false;
    const detail::ChainMembership& m = h.impl_->membership;
    if (!m.identityIsKey && m.chain != &detail::ChainMembership::kSeveral) return m.chain == this;
    for (const Handler& e : entries_)
      if (e.SameObject(h)) return true;
    return false;
  }
  bool empty() const { return entries_.empty(); }
  size_t size() const { return entries_.size(); }
  void Clear() {
    for (const Handler& h : entries_) Leave(h);
    Writable().clear();
  }
  // Calls every entry in order; an entry that throws ends the invocation.
  void Invoke(A... a) const {
    if (entries_.empty()) return;
    // The walk holds the buffer, not the vector: a change during the walk
    // moves the vector (buffer and all) into retired_ before touching it.
    const Handler* it = entries_.data();
    const Handler* end = it + entries_.size();
    ++invoking_;
    walked_ = true;
    struct Done {
      const HandlerChain* chain;
      ~Done() {
        if (--chain->invoking_ == 0) {
          chain->walked_ = false;
          chain->retired_.clear();
        }
      }
    } done{this};
    for (; it != end; ++it)
      if (*it) (*it)(a...);
  }

 private:
  // The list to change: when an invocation walks the current one, a copy.
  std::vector<Handler>& Writable() {
    if (walked_) [[unlikely]]
      Detach();
    return entries_;
  }
  [[gnu::noinline]] void Detach() {
    retired_.push_back(std::move(entries_));
    entries_ = retired_.back();
    walked_ = false;
  }
  void Join(const Handler& h) const {
    if (!h.impl_) return;
    detail::ChainMembership& m = h.impl_->membership;
    if (m.chain == nullptr || m.chain == this) {
      m.chain = this;
      ++m.entries;
    } else {
      m.chain = &detail::ChainMembership::kSeveral;
    }
  }
  void Leave(const Handler& h) const {
    if (!h.impl_) return;
    detail::ChainMembership& m = h.impl_->membership;
    if (m.chain == this && --m.entries == 0) m.chain = nullptr;
  }

  std::vector<Handler> entries_;
  mutable int invoking_ = 0;      // depth of running invocations
  mutable bool walked_ = false;   // an invocation walks entries_'s buffer
  mutable std::vector<std::vector<Handler>> retired_;  // lists still being walked
};

}  // namespace engine
