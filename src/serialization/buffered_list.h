#pragma once
// BufferedList: a growable array (doubling from 32) that can hand out its
// contents as one of 17 cached power-of-two arrays, so a consumer that needs
// an exact-length array sees only a few sizes. VaryingList goes further and
// presents its own storage at a chosen length, copying nothing.
//
// Absent storage is an empty `buffer`; the absent element is T{} (see
// serialization/absent.h).
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "serialization/bubble_sort.h"

template <class T>
class BufferedList {
 public:
  static constexpr int32_t MinimumBufferSize = 32;
  static constexpr int32_t ApproximateBufferLevels = 17;

  std::vector<T> buffer;  // length = capacity
  int32_t size = 0;

  virtual ~BufferedList() = default;

  T& operator[](int32_t i) { return buffer[static_cast<size_t>(i)]; }
  const T& operator[](int32_t i) const { return buffer[static_cast<size_t>(i)]; }
  int32_t Count() const { return size; }
  int32_t Capacity() const { return static_cast<int32_t>(buffer.size()); }

  void Allocate() { Resize(std::max(2 * Capacity(), MinimumBufferSize)); }

  void Add(const T& item) {
    if (size == Capacity()) Allocate();
    buffer[static_cast<size_t>(size++)] = item;
  }
  void Insert(int32_t index, const T& item) {
    if (size == Capacity()) Allocate();
    if (index >= size) {
      buffer[static_cast<size_t>(size++)] = item;
      return;
    }
    index = std::max(index, 0);
    Shift(index, 1);
    buffer[static_cast<size_t>(index)] = item;
  }

  void MakeLargerThan(int32_t n) {
    int32_t wanted = std::max({size, MinimumBufferSize, n});
    if (Capacity() < wanted) Resize(static_cast<int32_t>(std::bit_ceil(static_cast<uint32_t>(wanted))));
  }

  // Moves the used elements from start on by delta places. A positive delta
  // grows the storage when the caller has not made room.
  void Shift(int32_t start, int32_t delta) {
    if (delta == 0 || start < 0 || start > size || (delta < 0 && start - delta > size)) return;
    if (delta > 0) {
      MakeLargerThan(size + delta);
      std::move_backward(buffer.begin() + start, buffer.begin() + size, buffer.begin() + size + delta);
    } else {
      std::move(buffer.begin() + start - delta, buffer.begin() + size, buffer.begin() + start);
      std::fill(buffer.begin() + size + delta, buffer.begin() + size, T{});
    }
    size += delta;
  }

  void RemoveAt(int32_t index) {
    if (!buffer.empty() && index >= 0 && index < size) Shift(index, -1);
  }
  bool Remove(const T& item) {
    int32_t i = IndexOf(item);
    if (i < 0) return false;
    RemoveAt(i);
    return true;
  }
  bool Contains(const T& item) const { return !buffer.empty() && IndexOf(item) != -1; }
  int32_t IndexOf(const T& item) const {
    auto used = buffer.begin() + size;
    auto it = std::find(buffer.begin(), used, item);
    return it == used ? -1 : static_cast<int32_t>(it - buffer.begin());
  }

  // Removes every element the predicate accepts; returns how many.
  int32_t RemoveAll(const std::function<bool(const T&)>& predicate) {
    if (!predicate || size == 0) return 0;
    auto used = buffer.begin() + size;
    auto kept = std::stable_partition(buffer.begin(), used, [&](const T& v) { return !predicate(v); });
    std::fill(kept, used, T{});
    int32_t removed = static_cast<int32_t>(used - kept);
    size -= removed;
    return removed;
  }

  void Clear() {
    std::fill(buffer.begin(), buffer.begin() + size, T{});
    size = 0;
  }
  void Release() {
    ReplaceStorage({});
    size = 0;
  }
  void Trim() {
    if (size == 0) {
      ReplaceStorage({});
    } else {
      Resize(size);
    }
  }
  T Pop() {
    if (buffer.empty() || size == 0) return T{};
    T last = std::move(buffer[static_cast<size_t>(--size)]);
    buffer[static_cast<size_t>(size)] = T{};
    return last;
  }

  // The storage itself, at its full capacity.
  std::span<T> ToArray() { return buffer; }

  // The contents in the smallest cached power-of-two array that holds them
  // (at least 2 elements), the rest of it cleared; the storage itself from
  // 2^17 elements on; empty for an empty list. A later request of the same
  // level overwrites the array returned before.
  std::span<T> ToApproximateArray() {
    if (size == 0) return {};
    int32_t level = std::max(static_cast<int32_t>(std::bit_width(static_cast<uint32_t>(size - 1))), 1);
    if (level >= ApproximateBufferLevels) return buffer;
    if (!approximateBuffers) approximateBuffers = std::make_unique<std::array<std::vector<T>, ApproximateBufferLevels>>();
    std::vector<T>& cached = (*approximateBuffers)[static_cast<size_t>(level)];
    if (cached.empty()) cached.resize(size_t{1} << level);
    std::copy(buffer.begin(), buffer.begin() + size, cached.begin());
    std::fill(cached.begin() + size, cached.end(), T{});
    return cached;
  }

  // The platform's sort (not stable) by an object with Compare(a, b) -> int.
  template <class Comparer>
    requires requires(const Comparer& c, const T& a) { c.Compare(a, a); }
  void Sort(const Comparer& comparer) {
    std::sort(buffer.begin(), buffer.begin() + size,
              [&](const T& a, const T& b) { return comparer.Compare(a, b) < 0; });
  }
  // Bubble sort by a comparison callable (a, b) -> int; stable.
  template <class Comparison>
    requires std::invocable<Comparison&, const T&, const T&>
  void Sort(Comparison comparison) {
    serialization_detail::BubbleSortFull(buffer.data(), size,
                                         [&](const T& a, const T& b) { return comparison(a, b) > 0; });
  }

 protected:
  std::unique_ptr<std::array<std::vector<T>, ApproximateBufferLevels>> approximateBuffers;

  // Counts replacements of the storage, so a view of it can tell it is stale.
  uint64_t storageGeneration = 0;

  void Resize(int32_t n) {
    std::vector<T> grown(static_cast<size_t>(n));
    std::move(buffer.begin(), buffer.begin() + std::min(size, n), grown.begin());
    ReplaceStorage(std::move(grown));
  }
  void ReplaceStorage(std::vector<T> storage) {
    buffer = std::move(storage);
    ++storageGeneration;
  }
};

template <class T>
class VaryingList : public BufferedList<T> {
 public:
  using ArrayAction = std::function<void(std::span<T>)>;

  // The first element of the storage; none when it is absent or empty.
  virtual T* GetBufferPointer() { return this->buffer.empty() ? nullptr : this->buffer.data(); }

  // Calls action with the storage seen as min(size, length) elements, without
  // copying; afterwards the storage has its full length again.
  void AsArrayOfLength(int32_t length, const ArrayAction& action) {
    if (length <= 0 || !action || this->buffer.empty()) return;
    action(std::span<T>(this->buffer.data(), static_cast<size_t>(std::min(this->size, length))));
  }
  void TrimBuffer(const ArrayAction& action) { AsArrayOfLength(this->size, action); }

  // From now on the storage presents min(size, length) elements, until this
  // is called again or the storage is replaced by growth.
  void AsArrayOfLength(uint64_t length) {
    if (length == 0) return;
    presentedGeneration_ = this->storageGeneration + 1;
    presentedLength_ = static_cast<size_t>(std::min<uint64_t>(static_cast<uint64_t>(this->size), length));
  }
  // The length the storage currently presents.
  size_t OriginalLength() const {
    return presentedGeneration_ == this->storageGeneration + 1 ? presentedLength_ : this->buffer.size();
  }
  // The storage at the length it presents.
  std::span<T> ToArray() { return std::span<T>(this->buffer.data(), OriginalLength()); }

 private:
  uint64_t presentedGeneration_ = 0;  // storage generation + 1 while a length is presented
  size_t presentedLength_ = 0;
};

using VaryingIntList = VaryingList<int32_t>;
