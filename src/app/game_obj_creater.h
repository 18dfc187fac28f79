#pragma once
#include <string>

namespace engine {
class Node;
}

class GameObjCreater {
 public:
  // Sets the layer named `layerName` (-1 when no layer has that name) on the
  // node and every descendant, depth first.
  static void SetLayerRecursive(engine::Node* node, const std::string& layerName);
};
