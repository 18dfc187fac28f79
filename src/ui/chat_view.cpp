#include "ui/chat_view.h"

#include <algorithm>

#include "engine/ui/text.h"

bool ChatView::AtNewest() const { return ScrollPosition() >= ContentHeight() - ViewHeight() - 1; }

void ChatView::AddMessage(const std::string& text) {
  const bool follow = AtNewest();
  // At least a pixel: an empty message with no padding still takes a line.
  const float height = std::max(1.0f, MeasureText(text) + padding);
  if (Add(std::make_shared<ChatMessageData>(height, text)) < 0) return;
  while (maxMessages > 0 && Count() > maxMessages) Remove(0);
  if (follow) ScrollToNewest();
}

void ChatView::FillItem(ListViewItem& copy, ListViewData& data, int index) {
  // Items a script added through the base list's Add carry no text.
  if (auto* message = dynamic_cast<ChatMessageData*>(&data))
    if (engine::ui::Text* label = copy.FindLabel()) label->text = message->Text;
  ListView::FillItem(copy, data, index);
}
