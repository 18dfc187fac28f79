/*
 * Keeps elements in one vector whose length is the capacity, while m_nLeng marks how many slots
 * are in use. Appending and setting by id grow the storage through reserve, and removal closes the
 * gap, so the ids of later elements drop by one. Holes inside the used range count towards size()
 * and are found with FindNextNull.
 */
#pragma once
// CMyArray: a dense id-indexed array whose slots may be absent (holes), for
// lookups by id in O(1). The storage is never absent, only possibly empty.
//
// The absent element is T{} (see serialization/absent.h).
#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "serialization/absent.h"
#include "serialization/bubble_sort.h"

template <class T>
class CMyArray {
 public:
  using custom_compare = std::function<int32_t(const T&, const T&, void* parameter)>;

  std::vector<T> m_pData;  // length = capacity
  int32_t m_nLeng = 0;

  int32_t Capacity() const { return static_cast<int32_t>(m_pData.size()); }

  bool reserve(int32_t n) {
    if (Capacity() < n) {
      std::vector<T> grown(static_cast<size_t>(n));
      std::move(m_pData.begin(), m_pData.begin() + m_nLeng, grown.begin());
      m_pData = std::move(grown);
    }
    return true;
  }

  void push_back(const T& value) {
    Grow();
    m_pData[static_cast<size_t>(m_nLeng++)] = value;
  }
  void push_front(const T& value) {
    Grow();
    // Moves from the back because the ranges overlap; Grow has made sure that slot m_nLeng exists.
    std::move_backward(m_pData.begin(), m_pData.begin() + m_nLeng, m_pData.begin() + m_nLeng + 1);
    m_pData[0] = value;
    ++m_nLeng;
  }

  bool IsValid(int32_t index) const { return index >= 0 && index < m_nLeng; }
  // Direct slot access; callers check with IsValid.
  T& Item(int32_t index) { return m_pData[static_cast<size_t>(index)]; }
  const T& Get(int32_t index) const { return m_pData[static_cast<size_t>(index)]; }
  void Set(int32_t index, const T& value) { m_pData[static_cast<size_t>(index)] = value; }
  T& front() { return m_pData[0]; }
  T& back() { return m_pData[static_cast<size_t>(m_nLeng - 1)]; }
  int32_t size() const { return m_nLeng; }

  void Remove(int32_t index) {
    if (!IsValid(index)) return;
    std::move(m_pData.begin() + index + 1, m_pData.begin() + m_nLeng, m_pData.begin() + index);
    // The vacated last slot is reset so that it doesn't hold on to a moved-from element.
    m_pData[static_cast<size_t>(--m_nLeng)] = T{};
  }
  void pop_front() { Remove(0); }
  // On an empty array this passes -1, which Remove ignores.
  void pop_back() { Remove(m_nLeng - 1); }

  void GrowSet(int32_t index, const T& value) {
    if (index < 0) return;
    if (index >= m_nLeng) {
      // Reserves exactly index + 1 slots, without doubling: on a fresh array GrowSet(3, v) gives
      // capacity and length 4, with slots 0 to 2 holding T{}.
      reserve(index + 1);
      m_nLeng = index + 1;
    }
    m_pData[static_cast<size_t>(index)] = value;
  }

  int32_t FindNextNull(int32_t start) const {
    for (int32_t i = std::max(start, 0); i < m_nLeng; ++i) {
      if (IsAbsent(m_pData[static_cast<size_t>(i)])) return i;
    }
    // No hole was found, so the result is the next free id, which GrowSet accepts as an append.
    return m_nLeng;
  }

  void Clear() {
    m_pData = {};
    m_nLeng = 0;
  }
  // Drops only the length; old elements stay in their slots until overwritten, and the capacity is
  // kept for refilling.
  void FastClear() { m_nLeng = 0; }
  void ClearAnSetNull() {
    std::fill(m_pData.begin(), m_pData.begin() + m_nLeng, T{});
    m_nLeng = 0;
  }

  // An exact-length copy (empty when the array is).
  std::vector<T> ToArray() const { return {m_pData.begin(), m_pData.begin() + m_nLeng}; }

  template <class Comparison>
    requires std::invocable<Comparison&, const T&, const T&>
  bool Sort(Comparison comparison) {
    return serialization_detail::BubbleSortShrinking(m_pData.data(), m_nLeng, comparison);
  }
  // compare must give a consistent order: if it returned more than 0 for a pair both ways round,
  // the passes would never end.
  bool Sort(const custom_compare& compare, void* parameter) {
    return serialization_detail::BubbleSortFull(
        m_pData.data(), m_nLeng, [&](const T& a, const T& b) { return compare(a, b, parameter) > 0; });
  }

 private:
  void Grow() {
    // Capacity runs 16, 32, 64 from empty, or doubles whatever reserve left.
    if (m_nLeng == Capacity()) reserve(Capacity() == 0 ? 16 : 2 * Capacity());
  }
};
