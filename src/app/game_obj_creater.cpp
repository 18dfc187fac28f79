/*
 * Helpers that copy a node template into the scene and set one layer on a whole node tree, both
 * accepting null.
 */
#include "app/game_obj_creater.h"

#include "engine/layers.h"
#include "engine/node.h"
#include "engine/templates/node_template.h"

namespace {
// Needs a non-null node; the caller checks the root. Recursion goes as deep as the tree.
void SetLayerTree(engine::Node* node, int layer) {
  node->SetLayer(layer);
  for (size_t i = 0; i < node->childCount(); ++i) SetLayerTree(node->GetChild(i), layer);
}
}  // namespace

void GameObjCreater::SetLayerRecursive(engine::Node* node, const std::string& layerName) {
  if (node) SetLayerTree(node, engine::LayerMask::NameToLayer(layerName));
}

engine::Node* GameObjCreater::CreateGameObjWithParent(const engine::NodeTemplate* asset, engine::Node* parent) {
  return asset ? engine::Instantiate(*asset, parent) : nullptr;
}
