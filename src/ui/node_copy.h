#pragma once
// Copies of a live node tree (list item templates, chart markers), made by
// saving the tree as a template once and instantiating that template.
#include <memory>

namespace engine {
class Node;
class NodeTemplate;
}  // namespace engine

// The tree under `original` as a template; null when it cannot be saved.
std::shared_ptr<engine::NodeTemplate> SnapshotTemplate(engine::Node& original);
