/*
 * Translates between layer numbers and names through one process-wide table of 32 slots, locking
 * its mutex around each access.
 */
#include "engine/layers.h"

#include <array>
#include <mutex>

namespace engine::LayerMask {
namespace {

struct Table {
  std::mutex lock;
  std::array<std::string, 32> names{"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI"};
};

Table& table() {
  static Table t;
  return t;
}

}  // namespace

int NameToLayer(const std::string& name) {
  // Unnamed slots hold empty strings, so an empty name would otherwise match the first of them.
  if (name.empty()) return -1;
  std::lock_guard<std::mutex> guard(table().lock);
  // If several layers share a name, the lowest number wins.
  for (int i = 0; i < 32; ++i)
    if (table().names[i] == name) return i;
  return -1;
}

std::string LayerToName(int layer) {
  if (layer < 0 || layer >= 32) return "";
  std::lock_guard<std::mutex> guard(table().lock);
  return table().names[layer];
}

bool SetLayerName(int layer, const std::string& name) {
  if (layer < 8 || layer >= 32) return false;
  std::lock_guard<std::mutex> guard(table().lock);
  table().names[layer] = name;
  return true;
}

}  // namespace engine::LayerMask
