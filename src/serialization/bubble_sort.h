#pragma once
// The two bubble sorts the lists offer. Both swap only on a strict order, so
// equal elements keep their order.
#include <cstdint>
#include <utility>

namespace serialization_detail {

// Swaps neighbours when comparison(later, earlier) < 0; each pass ends where
// the previous one last swapped. Returns whether anything moved.
template <class T, class Comparison>
bool BubbleSortShrinking(T* data, int32_t size, Comparison& comparison) {
  bool moved = false;
  for (int32_t end = size; end > 1;) {
    int32_t lastSwap = 0;
    for (int32_t i = 1; i < end; ++i) {
      if (comparison(data[i], data[i - 1]) < 0) {
        std::swap(data[i], data[i - 1]);
        lastSwap = i;
        moved = true;
      }
    }
    end = lastSwap;
  }
  return moved;
}

// Swaps neighbours when greater(earlier, later) is true, repeating full passes
// until one swaps nothing. Returns whether anything moved.
template <class T, class Greater>
bool BubbleSortFull(T* data, int32_t size, Greater&& greater) {
  bool moved = false;
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (int32_t i = 0; i + 1 < size; ++i) {
      if (greater(data[i], data[i + 1])) {
        std::swap(data[i], data[i + 1]);
        swapped = moved = true;
      }
    }
  }
  return moved;
}

}  // namespace serialization_detail
