/*
 * Saves a live node tree and parses the result into a template carrying the node's name.
 */
#include "ui/node_copy.h"

#include "engine/node.h"
#include "engine/templates/node_template.h"

std::shared_ptr<engine::NodeTemplate> SnapshotTemplate(engine::Node& original) {
  return engine::NodeTemplate::Parse(engine::SaveTemplate(original), original.name());
}
