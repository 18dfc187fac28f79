#pragma once
// Sorting layers of canvases: named layers drawn in list order.
#include <string>
#include <vector>

namespace engine::ui {

// The drawing position of a sorting layer; unknown names draw as "Default".
int SortingLayerValue(const std::string& name);
// Replaces the list of layers (it always keeps "Default").
void SetSortingLayers(std::vector<std::string> names);
const std::vector<std::string>& SortingLayers();

}  // namespace engine::ui
