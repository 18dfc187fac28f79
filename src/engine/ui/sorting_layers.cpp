/*
 * Keeps one process-wide list of layer names and turns a name into a drawing position relative to
 * "Default". The list holds "Default" from the start and SetSortingLayers adds it when absent,
 * which the lookup relies on.
 */
#include "engine/ui/sorting_layers.h"

#include <algorithm>

namespace engine::ui {
namespace {
std::vector<std::string>& Layers() {
  static std::vector<std::string> layers{"Default"};
  return layers;
}
}  // namespace

// With the layers Back, Default, Front the results are -1, 0 and 1. An unknown name gives 0, and a
// name listed twice counts at its first place.
int SortingLayerValue(const std::string& name) {
  const auto& layers = Layers();
  auto it = std::find(layers.begin(), layers.end(), name);
  if (it == layers.end()) it = std::find(layers.begin(), layers.end(), "Default");
  const int def = static_cast<int>(std::find(layers.begin(), layers.end(), "Default") - layers.begin());
  return static_cast<int>(it - layers.begin()) - def;
}

void SetSortingLayers(std::vector<std::string> names) {
  // A list without "Default" gets it in front, so its other layers have positive positions.
  if (std::find(names.begin(), names.end(), "Default") == names.end()) names.insert(names.begin(), "Default");
  Layers() = std::move(names);
}

// Refers to the live list: a later SetSortingLayers replaces its contents, so iterators and
// element references must not be kept.
const std::vector<std::string>& SortingLayers() { return Layers(); }

}  // namespace engine::ui
