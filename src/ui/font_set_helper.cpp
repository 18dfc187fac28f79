/*
 * Walks the node's subtree depth first, parent before children, and restyles its labels once each
 * time Set is raised.
 */
#include "ui/font_set_helper.h"

#include <functional>

#include "engine/node.h"
#include "engine/ui/text.h"

void FontSetHelper::Update() {
  if (!Set) return;
  Set = false;
  // A std::function, because the lambda must call itself.
  std::function<void(engine::Node*)> apply = [&](engine::Node* at) {
    std::vector<engine::ui::Text*> labels;
    at->GetComponents(labels);
    for (engine::ui::Text* label : labels) {
      label->font = ReplaceFont;
      label->fontStyle = Style;
    }
    for (size_t i = 0; i < at->childCount(); ++i) apply(at->GetChild(i));
  };
  apply(node());
}
