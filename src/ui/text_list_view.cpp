#include "ui/text_list_view.h"

#include <algorithm>

#include "engine/node.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace {

bool IsWithin(const engine::Node* node, const engine::Node* root) {
  for (; node; node = node->parent())
    if (node == root) return true;
  return false;
}

// The label of a copy: its item's Text when that is the copy's own (a
// template's reference may still point at the template's label), else the
// label found by name.
engine::ui::Text* OwnLabel(engine::Node& copy) {
  if (auto* item = copy.GetComponent<TextListViewItem>())
    if (engine::ui::Text* text = item->Text.Get(); text && IsWithin(text->node(), &copy)) return text;
  return FindItemLabel(copy);
}

}  // namespace

engine::ui::Text* TextListView::MeasuredLabel(engine::Node& copy) { return OwnLabel(copy); }

int TextListView::AddLine(const std::string& text) {
  // Without a template a line cannot be measured, and a guessed height would
  // be wrong once one is set.
  if (!HasTemplate()) return -1;
  const float height = std::max(1.0f, MeasureText(text) + padding);
  return Add(std::make_shared<TextListViewData>(text, height));
}

ListViewItem* TextListView::AddItemComponent(engine::Node& copy) {
  engine::ui::Text* label = OwnLabel(copy);
  auto* item = copy.GetComponent<TextListViewItem>();
  if (!item) item = copy.AddComponent<TextListViewItem>();
  item->Text = label;
  return item;
}

void TextListView::FillItem(ListViewItem& copy, ListViewData& data, int index) {
  auto* line = dynamic_cast<TextListViewData*>(&data);
  auto* item = dynamic_cast<TextListViewItem*>(&copy);
  if (line && item)
    if (engine::ui::Text* label = item->Text.Get()) label->text = line->TextData;
  engine::Node* node = copy.node();
  if (node->GetComponent<engine::ui::LayoutGroup>()) {
    engine::ui::EnsureRectTransform(node)->Sync();
    engine::ui::RunLayoutControllers(node);
  }
  ListView::FillItem(copy, data, index);
}
