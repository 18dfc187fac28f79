#pragma once
// A map from text to V that enumerates its entries in the order their keys
// were first inserted. The atlas catalogue's ids are filled into holes in
// that order, so the catalogue's own order must survive a read.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

template <class V>
class InsertionOrderedMap {
 public:
  using key_type = std::string;
  using mapped_type = V;
  using value_type = std::pair<std::string, V>;

  // Replacing keeps the key's first position.
  void insert_or_assign(std::string key, V value) {
    auto [it, fresh] = index_.try_emplace(key, entries_.size());
    if (fresh) {
      entries_.emplace_back(std::move(key), std::move(value));
    } else {
      entries_[it->second].second = std::move(value);
    }
  }
  // The value of `key`, or null.
  const V* find(const std::string& key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
  }
  bool contains(const std::string& key) const { return index_.count(key) > 0; }
  void clear() {
    entries_.clear();
    index_.clear();
  }
  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

  auto begin() { return entries_.begin(); }
  auto end() { return entries_.end(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

 private:
  std::vector<value_type> entries_;
  std::unordered_map<std::string, size_t> index_;
};
