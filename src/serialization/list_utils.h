#pragma once
#include <algorithm>
#include <functional>
#include <type_traits>
#include <vector>

class ListUtils {
 public:
  // Removes the first element the predicate accepts. False for an absent
  // list or predicate, an empty list, or when nothing matches.
  template <class T>
  static bool RemoveFirstMatch(std::vector<T>* list,
                               const std::type_identity_t<std::function<bool(const T&)>>& predicate) {
    if (!list || !predicate || list->empty()) return false;
    auto it = std::find_if(list->begin(), list->end(), predicate);
    if (it == list->end()) return false;
    list->erase(it);
    return true;
  }
};
