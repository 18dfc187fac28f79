// The pointer listeners driven by pointer input injected through the event
// system, frame by frame.
#include "ui/lumo_listeners.h"

#include <gtest/gtest.h>

#include "ui_fixture.h"

using engine::Node;

namespace {

// Drives one listener component on a 100x40 image in the middle of the screen with injected
// presses, moves and frames, and checks the order of what it reports. The constructor hooks
// handlers that append a word to `heard`, so a test can compare one string such as "down up click
// ". The long-press countdown advances with the stepped frames, so hold lengths are frame counts.
// Later tests cover the separate click and long-tap listeners and the release of handlers when the
// node is destroyed.
class ListenerTest : public uitest::UiTest {
 protected:
  ListenerTest() {
    button = AddImage("Button", 0, 0, 100, 40)->node();
    listener = LumoEventListener::Get(button);
    listener->onClick.Add([this](Node* n) { heard += "click "; EXPECT_EQ(n, button); });
    listener->onDown.Add([this](Node*, std::shared_ptr<PointerEventData> e) {
      heard += "down ";
      EXPECT_NE(e, nullptr);
    });
    listener->onUp.Add([this](Node*, std::shared_ptr<PointerEventData>) { heard += "up "; });
    listener->onDragBegin.Add([this](Node*, std::shared_ptr<PointerEventData>) { heard += "dragBegin "; });
    listener->onDragEnd.Add([this](Node*, std::shared_ptr<PointerEventData>) { heard += "dragEnd "; });
    listener->onLongTap.Add([this](Node*, std::shared_ptr<PointerEventData>) { heard += "longTap "; });
  }
  void Hold(int frames) { player->Step(frames); }
  Node* button;
  LumoEventListener* listener;
  std::string heard;
};

TEST_F(ListenerTest, PressesDragsAndLongPresses) {
  struct Case {
    const char* what;
    std::function<void()> input;
    std::string heard;
  };
  const Case cases[] = {
      {"a click", [&] { Click(160, 90); }, "down up click "},
      {"a press held past the long-press time",
       [&] {
         Press(160, 90);
         Hold(30);
         Release(160, 90);
       },
       "down longTap up "},
      {"the next press is a click again", [&] { Click(160, 90); }, "down up click "},
      {"a drag",
       [&] {
         Press(160, 90);
         MoveTo(180, 95);
         MoveTo(200, 100);
         Release(200, 100);
       },
       "down dragBegin up dragEnd "},
      {"released before the long-press time",
       [&] {
         Press(160, 90);
         Hold(10);
         Release(160, 90);
         Hold(30);
       },
       "down up click "},
  };
  // The cases share one listener, so their order matters: the click that follows the long press
  // shows that the withheld click does not carry over to the next press.
  for (const Case& c : cases) {
    heard.clear();
    c.input();
    EXPECT_EQ(heard, c.heard) << c.what;
  }
}

TEST_F(ListenerTest, TheCountdownTakesTheFixedStepPerFrame) {
  // 0.5 s at the 0.02 s fixed step: 25 steps, the first one at the press.
  Press(160, 90);
  // The press is step 1, so 22 more make 23 of the 25 and nothing fires; the next 4 make 27 and
  // pass the limit.
  Hold(22);
  EXPECT_EQ(heard, "down ");
  Hold(4);
  EXPECT_EQ(heard, "down longTap ") << "fires once";
  Hold(30);
  EXPECT_EQ(heard, "down longTap ");
  Release(160, 90);
}

TEST_F(ListenerTest, ANewPressRestartsTheCountdown) {
  Press(160, 90);
  Hold(18);
  Release(160, 90);
  Press(160, 90);
  // Without a restart the two holds would add up to at least 36 steps and fire here. Restarted,
  // the count is 19, and the 8 further frames bring it to 27.
  Hold(18);
  EXPECT_EQ(heard.find("longTap"), std::string::npos) << heard;
  Hold(8);
  EXPECT_NE(heard.find("longTap"), std::string::npos) << heard;
  Release(160, 90);
}

TEST_F(ListenerTest, GetReturnsTheSameComponentAndNoTimeMeansNoLongPress) {
  EXPECT_EQ(LumoEventListener::Get(button), listener);
  EXPECT_EQ(LumoEventListener::Get(nullptr), nullptr);
  // Zero switches the long press off: 40 frames outlast the default 25 steps, yet the release
  // still gives a click.
  listener->SetLongTapTime(0);
  Press(160, 90);
  Hold(40);
  Release(160, 90);
  EXPECT_EQ(heard, "down up click ");
}

TEST_F(ListenerTest, LongTapListenerIsSilentUntilItsTimeIsSet) {
  Node* other = AddImage("Other", -100, -50, 60, 30)->node();
  auto* taps = LumoLongTapListener::Get(other);
  EXPECT_EQ(LumoLongTapListener::Get(other), taps);
  int fired = 0;
  taps->onLongTap.Add([&](Node*, std::shared_ptr<PointerEventData>) { ++fired; });
  // The image centre is offset (-100, -50) from the screen middle (160, 90), which gives (60, 40).
  Press(60, 40);
  Hold(60);
  Release(60, 40);
  EXPECT_EQ(fired, 0);
  taps->SetLongTapTime(0.2f);
  Press(60, 40);
  // 0.2 s at 0.02 s per frame is 10 steps, so 15 frames are enough.
  Hold(15);
  Release(60, 40);
  EXPECT_EQ(fired, 1);

  auto* clicks = LumoClickListener::Get(other);
  int clicked = 0;
  clicks->onClick.Add([&](Node*) { ++clicked; });
  Click(60, 40);
  EXPECT_EQ(clicked, 1);
}

TEST_F(ListenerTest, DestructionReleasesEveryHandler) {
  auto token = std::make_shared<int>(0);
  listener->onScroll.Add([token](Node*, std::shared_ptr<PointerEventData>) {});
  listener->onSubmit.Add([token](Node*) {});
  listener->onLongTap.Add([token](Node*, std::shared_ptr<PointerEventData>) {});
  auto* clicks = LumoClickListener::Get(button);
  clicks->onClick.Add([token](Node*) {});
  auto* taps = LumoLongTapListener::Get(button);
  taps->onLongTap.Add([token](Node*, std::shared_ptr<PointerEventData>) {});
  // The local token plus one copy in each of the five handlers added above.
  EXPECT_EQ(token.use_count(), 6);
  button->Destroy();
  // The node goes away by the end of a frame, so the count is read after a step.
  player->Step(1);
  EXPECT_EQ(token.use_count(), 1) << "no handler (and so no script closure) outlives its listener";
}

}  // namespace
