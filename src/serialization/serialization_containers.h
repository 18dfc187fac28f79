#pragma once
// Wrappers that let the engine's field serializer store a map and a list:
// the map goes out as two parallel lists and comes back from them.
#include <algorithm>
#include <map>
#include <vector>

template <class K, class V, class Map = std::map<K, V>>
class SerializationDictionary {
 public:
  std::vector<K> keys;
  std::vector<V> values;
  Map target;

  Map& ToDictionary() { return target; }

  // Before the serializer writes: the map's pairs, in its order.
  void OnBeforeSerialize() {
    keys.clear();
    values.clear();
    for (const auto& [k, v] : target) {
      keys.push_back(k);
      values.push_back(v);
    }
  }
  // After the serializer has read: a new map from the pairs, up to the
  // shorter list.
  void OnAfterDeserialize() {
    Map rebuilt;
    size_t n = std::min(keys.size(), values.size());
    for (size_t i = 0; i < n; ++i) rebuilt.insert_or_assign(keys[i], values[i]);
    target = std::move(rebuilt);
  }
};

template <class T>
class SerializationList {
 public:
  std::vector<T> target;
  std::vector<T>& ToList() { return target; }
};
