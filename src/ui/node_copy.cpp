#include "ui/node_copy.h"

#include <cmath>
#include <functional>

#include "engine/node.h"
#include "engine/templates/node_template.h"
#include "engine/ui/rect_transform.h"

std::shared_ptr<engine::NodeTemplate> SnapshotTemplate(engine::Node& original) {
  // A template stores a UI node's anchored position as a pending one; a live
  // node has none pending (NaN), so it is set to where the node sits now, which
  // leaves the node in place and lets the copies start there too.
  std::function<void(engine::Node&)> settle = [&](engine::Node& n) {
    if (auto* rt = n.GetComponent<engine::ui::RectTransform>(); rt && std::isnan(rt->pendingAnchoredPosition.x))
      rt->pendingAnchoredPosition = rt->anchoredPosition();
    for (size_t i = 0; i < n.childCount(); ++i) settle(*n.GetChild(i));
  };
  settle(original);
  return engine::NodeTemplate::Parse(engine::SaveTemplate(original), original.name());
}
