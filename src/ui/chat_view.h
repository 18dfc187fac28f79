#pragma once
// ChatView: a chat on the list-view package's base list. Messages have the
// heights of their wrapped texts (measured once, when added); only the
// messages in view have copies of the message template; while the reader is
// at the newest message the view follows new ones, scrolled back to read it
// stays where it is.
#include <string>

#include "ui/list_view.h"

class ChatMessageData : public ListViewData {
 public:
  ChatMessageData(float height, std::string text) : ListViewData(height), Text(std::move(text)) {}
  std::string Text;
};

class ChatView : public ListView {
 public:
  const char* TypeName() const override { return "ChatView"; }
  ChatView() { spacing = 4; }
  // The message template (`item`): a node with a Text on itself or on a
  // child "Label"; copies are as wide as the view.
  float padding = 8;  // added to each text's height
  // Messages kept; older ones are dropped as new ones come.
  int maxMessages = 500;

  void AddMessage(const std::string& text);
  int MessageCount() const { return Count(); }
  bool AtNewest() const;
  void ScrollToNewest() { ScrollToEnd(); }

 protected:
  // Shows the message's text on the copy's label, then calls onFillItem.
  void FillItem(ListViewItem& copy, ListViewData& data, int index) override;
};
