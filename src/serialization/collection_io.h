#pragma once
// The collection helpers shared by the binary and the text archive. Each
// takes `count`, a callable that writes the collection's size and returns it
// in write mode, and returns the stored count, capped, in read mode.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "serialization/absent.h"

namespace serialization_detail {

// Stored counts outside [0, kMaxCollectionCount] read as 0, so damaged data
// never makes a reader allocate without bound.
inline constexpr int32_t kMaxCollectionCount = 1048576;
inline int32_t CapCount(int32_t n) { return (n < 0 || n > kMaxCollectionCount) ? 0 : n; }

// A list of items: on reading each new item starts absent and is kept only
// when the node made it present.
template <class Ar, class Count, class T, class Node>
void SerializeList(Ar& ar, Count&& count, std::vector<T>& list, Node& node) {
  int32_t n = count(static_cast<int32_t>(list.size()));
  if (ar.IsLoading()) {
    list.clear();
    for (int32_t i = 0; i < n; ++i) {
      std::optional<T> item;
      node(ar, item);
      if (item) list.push_back(std::move(*item));
    }
    return;
  }
  for (const T& element : list) {
    std::optional<T> item(element);
    node(ar, item);
  }
}

// An array of slots: reading gives count absent slots (none for 0) that the
// node fills in order; an absent array is written as count 0.
template <class Ar, class Count, class T, class Node>
void SerializeSlots(Ar& ar, Count&& count, std::optional<std::vector<std::optional<T>>>& array, Node& node) {
  int32_t n = count(array ? static_cast<int32_t>(array->size()) : 0);
  if (ar.IsLoading()) array.emplace(static_cast<size_t>(n));
  if (!array) return;
  for (auto& slot : *array) node(ar, slot);
}

// A map: reading stores an entry only when the iterator made both its key
// and its value present; a later entry replaces an earlier one of that key.
template <class Ar, class Count, class Map, class Iter>
void SerializeMap(Ar& ar, Count&& count, Map& map, Iter& iter) {
  using K = typename Map::key_type;
  using V = typename Map::mapped_type;
  int32_t n = count(static_cast<int32_t>(map.size()));
  if (ar.IsLoading()) {
    map.clear();
    for (int32_t i = 0; i < n; ++i) {
      std::optional<K> key;
      std::optional<V> value;
      iter(ar, key, value);
      if (key && value) map.insert_or_assign(std::move(*key), std::move(*value));
    }
    return;
  }
  for (const auto& [k, v] : map) {
    std::optional<K> key(k);
    std::optional<V> value(v);
    iter(ar, key, value);
  }
}

}  // namespace serialization_detail
