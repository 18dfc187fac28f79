#pragma once
// ChatView: a list of messages of varying heights on a scroll view that
// stays at the newest message while the reader is at the bottom. Like
// ScrollList it keeps copies of the message template only for the messages
// in view; each message's height is measured once, when it is added.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"

namespace engine {
class Node;
class NodeTemplate;
}  // namespace engine
namespace engine::ui {
class ScrollRect;
class Text;
}  // namespace engine::ui

class ChatView : public engine::Behaviour {
 public:
  const char* TypeName() const override { return "ChatView"; }
  // The message template: a node whose child "Label" (or the node itself)
  // has a Text; copies are as wide as the view.
  engine::Handle<engine::Node> item;
  float spacing = 4;   // between messages, pixels
  float padding = 8;   // added to each text's height
  // Messages kept; older ones are dropped as new ones come.
  int maxMessages = 500;

  void AddMessage(const std::string& text);
  void Clear();
  int MessageCount() const { return static_cast<int>(messages_.size()); }
  // Copies on screen and copies made so far.
  int shownCopies() const { return static_cast<int>(shown_.size()); }
  int madeCopies() const { return made_; }
  bool AtNewest() const;
  void ScrollToNewest();

  void LateUpdate() override;

 private:
  engine::ui::ScrollRect* View() const;
  engine::ui::Text* LabelOf(engine::Node* copy) const;
  float Measure(const std::string& text);
  void Layout();
  void ReleaseShown();
  engine::Node* Take();

  std::vector<std::string> messages_;
  std::vector<float> tops_, heights_;
  float total_ = 0;
  std::map<int, engine::Handle<engine::Node>> shown_;
  std::vector<engine::Handle<engine::Node>> pool_;
  std::shared_ptr<engine::NodeTemplate> copyOf_;
  engine::Handle<engine::Node> measure_;
  float laidOutAt_ = -1;
  int first_ = 0;  // index of messages_[0] among all messages ever added
  int made_ = 0;
};
