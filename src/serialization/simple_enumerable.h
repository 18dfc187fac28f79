#pragma once
// SimpleEnumerable: a read-only indexed view over a list, an array, or a bare
// count (whose items are all absent). The view does not own what it shows.
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

template <class T>
class SimpleEnumerable {
 public:
  const std::vector<T>* list = nullptr;
  std::optional<std::span<const T>> array;
  int32_t size = 0;

  void SetData(const std::vector<T>* source) {
    list = source;
    array.reset();
    size = 0;
  }
  void SetData(std::span<const T> source) {
    list = nullptr;
    array = source;
    size = 0;
  }
  void SetData(int32_t count) {
    list = nullptr;
    array.reset();
    size = count;
  }

  int32_t Count() const {
    if (list) return static_cast<int32_t>(list->size());
    if (array) return static_cast<int32_t>(array->size());
    return size;
  }

  // T{} for an index below the bare count; std::out_of_range beyond the
  // source's end.
  T Item(int32_t index) const {
    if (list) return list->at(static_cast<size_t>(index));
    if (array) {
      if (index < 0 || static_cast<size_t>(index) >= array->size()) throw std::out_of_range("SimpleEnumerable index");
      return (*array)[static_cast<size_t>(index)];
    }
    if (index < size) return T{};
    throw std::out_of_range("SimpleEnumerable index");
  }
};
