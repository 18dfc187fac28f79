#pragma once
// Dense 1-based ids for catalogue records: a stored id is kept when it lies
// in 1..count+1 and its slot is still free; the other records fill the
// holes, in order, each searching from just past the previous one.
#include <cstdint>
#include <vector>

#include "serialization/my_array.h"

template <class T, class IdOf>
void AssignDenseIds(CMyArray<T*>& slots, const std::vector<T*>& records, IdOf idOf) {
  slots.Clear();
  const auto count = static_cast<int32_t>(records.size());
  slots.reserve(count);
  std::vector<T*> pending;
  for (T* record : records) {
    int32_t id = idOf(*record);
    bool inRange = id >= 1 && id <= count + 1;
    if (inRange && (!slots.IsValid(id - 1) || slots.Get(id - 1) == nullptr)) {
      slots.GrowSet(id - 1, record);
    } else {
      pending.push_back(record);
    }
  }
  int32_t from = 0;
  for (T* record : pending) {
    int32_t slot = slots.FindNextNull(from);
    slots.GrowSet(slot, record);
    idOf(*record) = slot + 1;
    from = slot + 1;
  }
}
