#pragma once
// TextListView: a list of text lines of their own heights on the list-view
// package's base list, e.g. a log of recent events. `AddLine` measures the
// line's wrapped text with the item template's label and appends it; a copy
// is filled by setting its `Text` label and updating its layout group.
// Highlight, select and default colouring do nothing.
#include <string>

#include "engine/object.h"
#include "ui/list_view.h"

namespace engine::ui {
class Text;
}

class TextListViewData : public ListViewData {
 public:
  TextListViewData() = default;
  TextListViewData(std::string text, float height) : ListViewData(height), TextData(std::move(text)) {}
  std::string TextData;
};

class TextListViewItem : public ListViewItem {
 public:
  const char* TypeName() const override { return "TextListViewItem"; }
  // The label a line is shown on; found by FindItemLabel when unset.
  engine::Handle<engine::ui::Text> Text;
};

class TextListView : public ListView {
 public:
  const char* TypeName() const override { return "TextListView"; }
  // Added to each line's measured text height, pixels.
  float padding = 4;
  // Appends a line; its index, or -1 when refused (no template, list full).
  int AddLine(const std::string& text);

 protected:
  void FillItem(ListViewItem& copy, ListViewData& data, int index) override;
  ListViewItem* AddItemComponent(engine::Node& copy) override;
  // Lines are measured on the label they are shown on.
  engine::ui::Text* MeasuredLabel(engine::Node& copy) override;
};
