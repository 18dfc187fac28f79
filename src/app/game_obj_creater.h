#pragma once
#include <string>

namespace engine {
class Node;
class NodeTemplate;
}  // namespace engine

class GameObjCreater {
 public:
  // Builds a copy of the template under `parent` (a new root when null); null
  // when the copy is not a node (no template, no root, or no scene).
  static engine::Node* CreateGameObjWithParent(const engine::NodeTemplate* asset, engine::Node* parent);
  // Sets the layer named `layerName` (-1 when no layer has that name) on the
  // node and every descendant, depth first.
  static void SetLayerRecursive(engine::Node* node, const std::string& layerName);
};
