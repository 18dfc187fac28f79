#pragma once
// Layer names and numbers of the platform: 32 layers, the first few built in.
#include <string>

namespace engine::LayerMask {

// The layer number for a name, or -1 when no layer has that name.
int NameToLayer(const std::string& name);
// The name of a layer number, or "" for an unnamed or invalid layer.
std::string LayerToName(int layer);
// Names a user layer (8..31); false for built-in or invalid numbers.
bool SetLayerName(int layer, const std::string& name);

}  // namespace engine::LayerMask
