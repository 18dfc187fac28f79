// ChatView: messages of varying heights, only the visible ones as copies,
// following the newest while the reader is at the bottom.
#include "ui/chat_view.h"

#include <gtest/gtest.h>

#include "engine/ui/scroll_rect.h"
#include "list_fixture.h"

using namespace engine;
using namespace engine::ui;

namespace {

class ChatTest : public liststest::ListScreenTest {
 protected:
  // Builds the bubble that the chat copies for its messages. The label stretches with the bubble
  // and wraps, so a longer text needs a taller copy. The bubble itself is inactive, so it does not
  // show as a message.
  ChatTest() : ListScreenTest(240, 200) {
    scroll = AddScrollView("Chat", 240, 200);
    content = scroll->content.Get();
    Node* view = scroll->node();
    Image* bubble = AddImage("Bubble", 0, 0, 240, 30, {0.25f, 0.3f, 0.45f, 1});
    Text* label = AddText("Label", "", 0, 0, 220, 20, 16, bubble->node());
    EnsureRectTransform(label->node())->Stretch();
    label->horizontalOverflow = HorizontalWrapMode::Wrap;
    bubble->node()->SetActive(false);
    chat = view->AddComponent<ChatView>();
    chat->item = bubble->node();
  }
  // Adds the extra words i % 4 times: message 4 has none and message 7 has three, which gives
  // neighbours different heights.
  static std::string Message(int i) {
    std::string m = "message " + std::to_string(i);
    for (int k = 0; k < i % 4; ++k) m += " and some more words to wrap";
    return m;
  }
  RectTransform* content;
  ScrollRect* scroll;
  ChatView* chat;
};

TEST_F(ChatTest, KeepsOnlyTheVisibleMessagesAndFollowsTheNewest) {
  for (int i = 0; i < 300; ++i) {
    chat->AddMessage(Message(i));
    player->Step(1);
    // Checked after every message, so a copy that is not given back shows up at the message that
    // caused it.
    ASSERT_LE(chat->shownCopies(), 12) << "only the messages in the 200-pixel view, at " << i;
    EXPECT_TRUE(chat->AtNewest()) << i;
  }
  // 300 messages were shown by now, so a copy made for each would be far above this bound.
  EXPECT_LE(chat->madeCopies(), 14) << "copies are reused, not made per message";
  EXPECT_GT(content->size().y, 3000) << "varying heights add up";
  // Scrolled back to read: a new message does not pull the view away.
  content->SetAnchoredPosition({0, 500});
  player->Step(1);
  chat->AddMessage("one more");
  player->Step(1);
  EXPECT_EQ(content->anchoredPosition().y, 500);
  EXPECT_FALSE(chat->AtNewest());
  chat->ScrollToNewest();
  EXPECT_TRUE(chat->AtNewest());
}

// All 120 messages arrive before a single frame is stepped, so the bound has to hold without
// frames in between.
TEST_F(ChatTest, OldMessagesBeyondTheBoundAreDropped) {
  chat->maxMessages = 50;
  for (int i = 0; i < 120; ++i) chat->AddMessage(Message(i));
  player->Step(1);
  EXPECT_EQ(chat->MessageCount(), 50);
  EXPECT_TRUE(chat->AtNewest());
  EXPECT_LE(chat->shownCopies(), 12);
}

}  // namespace

namespace {

// Compares the rendered frame with the stored golden image; the view should rest on the last of
// the 40 messages.
TEST_F(ChatTest, ChatAsAPlayerSeesIt) {
  for (int i = 0; i < 40; ++i) chat->AddMessage(Message(i));
  auto shot = RenderFrame();
  EXPECT_TRUE(rendertest::MatchesGolden(*shot, "lists_chat_newest"));
}

}  // namespace
