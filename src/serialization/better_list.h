#pragma once
// BetterList: a growable array whose storage and size are public, so
// per-frame code can fill it and hand the storage over without copying.
// Clear keeps the storage and growth doubles from 32, so refilling a list
// every frame allocates nothing once it is large enough. Slots at and beyond
// `size` hold whatever was left there (T{} in fresh storage).
//
// Absent storage is an empty `buffer`; the absent element is T{} (see
// serialization/absent.h).
#include <algorithm>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "serialization/absent.h"
#include "serialization/bubble_sort.h"

template <class T>
class BetterList {
 public:
  using custom_compare = std::function<int32_t(const T&, const T&, void* parameter)>;

  std::vector<T> buffer;  // length = capacity
  int32_t size = 0;

  T& operator[](int32_t i) { return buffer[static_cast<size_t>(i)]; }
  const T& operator[](int32_t i) const { return buffer[static_cast<size_t>(i)]; }
  int32_t Capacity() const { return static_cast<int32_t>(buffer.size()); }

  void Add(const T& item) {
    if (size == Capacity()) AllocateMore();
    buffer[static_cast<size_t>(size++)] = item;
  }
  void AllocateMore() { Resize(std::max(2 * Capacity(), 32)); }

  void PreAllocate(int32_t n) {
    n = std::max(n, 0);
    if (Capacity() < n || buffer.empty()) Resize(n);
  }
  void CleanPreWrite(int32_t n) {
    size = 0;
    PreAllocate(n);
  }

  void Insert(int32_t index, const T& item) {
    if (size == Capacity()) AllocateMore();
    if (index >= size) {
      buffer[static_cast<size_t>(size++)] = item;
      return;
    }
    index = std::max(index, 0);
    std::move_backward(buffer.begin() + index, buffer.begin() + size, buffer.begin() + size + 1);
    buffer[static_cast<size_t>(index)] = item;
    ++size;
  }

  bool Contains(const T& item) const { return IndexOf(item) >= 0; }

  bool Remove(const T& item) {
    int32_t i = IndexOf(item);
    if (i < 0) return false;
    RemoveAt(i, 1);
    return true;
  }
  void RemoveAt(int32_t index) { RemoveAt(index, 1); }
  void RemoveAt(int32_t index, int32_t count) {
    if (buffer.empty() || index < 0 || index >= size || count <= 0) return;
    count = std::min(count, size - index);
    std::move(buffer.begin() + index + count, buffer.begin() + size, buffer.begin() + index);
    std::fill(buffer.begin() + size - count, buffer.begin() + size, T{});
    size -= count;
  }

  bool SetItemNull(const T& item) {
    int32_t i = IndexOf(item);
    if (i < 0) return false;
    buffer[static_cast<size_t>(i)] = T{};
    return true;
  }
  void ClearNullItem() {
    auto used = buffer.begin() + size;
    // remove_if keeps the order in place; stable_partition would take a
    // temporary buffer from the heap on every call.
    auto kept = std::remove_if(buffer.begin(), used, [](const T& v) { return IsAbsent(v); });
    std::fill(kept, used, T{});
    size = static_cast<int32_t>(kept - buffer.begin());
  }

  T Pop() {
    if (buffer.empty() || size == 0) return T{};
    T last = std::move(buffer[static_cast<size_t>(--size)]);
    buffer[static_cast<size_t>(size)] = T{};
    return last;
  }

  void Clear() { size = 0; }
  void ClearAnSetNull() {
    std::fill(buffer.begin(), buffer.begin() + size, T{});
    size = 0;
  }
  void Release() {
    size = 0;
    buffer = {};
  }

  void Trim() {
    if (size == 0) {
      buffer = {};
    } else if (size < Capacity()) {
      Resize(size);
    }
  }
  // The storage itself, trimmed to `size` (empty for an empty list).
  std::span<T> ToArray() {
    Trim();
    return buffer;
  }

  void Reverse() { std::reverse(buffer.begin(), buffer.begin() + size); }

  template <class Comparison>
    requires std::invocable<Comparison&, const T&, const T&>
  bool Sort(Comparison comparison) {
    return serialization_detail::BubbleSortShrinking(buffer.data(), size, comparison);
  }
  bool Sort(const custom_compare& compare, void* parameter) {
    return serialization_detail::BubbleSortFull(
        buffer.data(), size, [&](const T& a, const T& b) { return compare(a, b, parameter) > 0; });
  }

  // Enumerates 0 .. size-1, reading `size` afresh at every step.
  class iterator {
   public:
    iterator(BetterList* list, int32_t index) : list_(list), index_(index) {}
    T& operator*() const { return (*list_)[index_]; }
    iterator& operator++() {
      ++index_;
      return *this;
    }
    bool operator!=(const iterator&) const { return index_ < list_->size; }
    bool operator==(const iterator& o) const { return !(*this != o); }

   private:
    BetterList* list_;
    int32_t index_;
  };
  iterator begin() { return {this, 0}; }
  iterator end() { return {this, 0}; }

 private:
  int32_t IndexOf(const T& item) const {
    auto used = buffer.begin() + size;
    auto it = std::find(buffer.begin(), used, item);
    return it == used ? -1 : static_cast<int32_t>(it - buffer.begin());
  }
  // New storage of exactly n elements with the used ones moved over.
  void Resize(int32_t n) {
    std::vector<T> grown(static_cast<size_t>(n));
    std::move(buffer.begin(), buffer.begin() + std::min(size, n), grown.begin());
    buffer = std::move(grown);
  }
};
