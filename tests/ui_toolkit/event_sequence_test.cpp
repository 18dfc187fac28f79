// Pointer input injected through the event system, checked as the sequence
// of notices the elements hear.
#include <gtest/gtest.h>

#include "engine/ui/execute_events.h"
#include "engine/ui/layout.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "ui_fixture.h"

using namespace engine;
using namespace engine::ui;

namespace {

// Writes every pointer notice it hears as "<node>.<notice>" into a shared log.
class Recorder final : public Behaviour,
                       public IPointerEnterHandler,
                       public IPointerExitHandler,
                       public IPointerDownHandler,
                       public IPointerUpHandler,
                       public IPointerClickHandler,
                       public IBeginDragHandler,
                       public IDragHandler,
                       public IEndDragHandler,
                       public IScrollHandler {
 public:
  const char* TypeName() const override { return "Recorder"; }
  // Points at the fixture's log and is not owned. EventSequence::Record sets it right after adding
  // the component, and it has to be set before the first notice because Note writes straight
  // through it.
  std::vector<std::string>* log = nullptr;
  void Note(const char* what) { log->push_back(node()->name() + "." + what); }
  void OnPointerEnter(PointerEventData&) override { Note("enter"); }
  void OnPointerExit(PointerEventData&) override { Note("exit"); }
  void OnPointerDown(PointerEventData&) override { Note("down"); }
  void OnPointerUp(PointerEventData&) override { Note("up"); }
  void OnPointerClick(PointerEventData&) override { Note("click"); }
  void OnBeginDrag(PointerEventData&) override { Note("beginDrag"); }
  void OnDrag(PointerEventData&) override { Note("drag"); }
  void OnEndDrag(PointerEventData&) override { Note("endDrag"); }
  void OnScroll(PointerEventData&) override { Note("scroll"); }
};

// One injected input in screen pixels, with y upwards. Wheel uses x and y as the pointer position;
// the scroll amount is fixed at (0, 1) in Run.
struct Step {
  enum Kind { Down, Move, Up, Wheel } kind;
  float x, y;
};

class EventSequence : public uitest::UiTest {
 protected:
  // The scene goes first: its last notices (exits at teardown) still write to the log.
  ~EventSequence() override { player.reset(); }
  Recorder* Record(Node* n) {
    auto* r = n->AddComponent<Recorder>();
    r->log = &log;
    return r;
  }
  // Runs the steps (one frame each) and returns what was heard, joined by spaces.
  std::string Run(const std::vector<Step>& steps) {
    // Clears what was heard but not the pointer's state: the hovered element carries over from one
    // Run to the next, so a later sequence may start without an "enter".
    log.clear();
    for (const Step& s : steps) {
      switch (s.kind) {
        case Step::Down: events->InjectPointerDown({s.x, s.y}); break;
        case Step::Move: events->InjectPointerMove({s.x, s.y}); break;
        case Step::Up: events->InjectPointerUp({s.x, s.y}); break;
        case Step::Wheel: events->InjectScroll({s.x, s.y}, {0, 1}); break;
      }
      // A frame after each input lets the event system handle it by itself; the notices then come
      // in the order of the steps.
      player->Step(1);
    }
    std::string out;
    for (const std::string& e : log) out += (out.empty() ? "" : " ") + e;
    return out;
  }
  // A member of the derived fixture is destroyed before the members of its base, so without the
  // reset in the destructor the recorders would write into a dead vector at teardown.
  std::vector<std::string> log;
};

// Screen 320x180; A spans x 20..120, B x 200..300, both y 40..140.
TEST_F(EventSequence, SequencesOnTwoElements) {
  Record(AddImage("A", -90, 0, 100, 100)->node());
  Record(AddImage("B", 90, 0, 100, 100)->node());
  struct Case {
    const char* name;
    // In the drag case the move to 75 is 5 px from the press and stays silent; the move to 95 is
    // 25 px away and gives beginDrag and the first drag; the move to 100 gives the second.
    std::vector<Step> steps;
    // In the release over B, the jump from 70 to 250 arrives with the release itself. That one
    // frame changes the hover, begins the drag, drags once, then sends up and endDrag to A, which
    // was pressed.
    const char* heard;
  } cases[] = {
      {"press and release give one click", {{Step::Down, 70, 90}, {Step::Up, 70, 90}},
       "A.enter A.down A.up A.click"},
      {"a drag beyond the threshold gives begin, drag and end and no click",
       {{Step::Down, 70, 90}, {Step::Move, 75, 90}, {Step::Move, 95, 90}, {Step::Move, 100, 90}, {Step::Up, 100, 90}},
       "A.down A.beginDrag A.drag A.drag A.up A.endDrag"},
      {"a move within the threshold still clicks", {{Step::Down, 70, 90}, {Step::Move, 74, 92}, {Step::Up, 74, 92}},
       "A.down A.up A.click"},
      {"crossing from A to B exits A and enters B", {{Step::Move, 250, 90}, {Step::Move, 160, 90}},
       "A.exit B.enter B.exit"},
      {"a release over another element is no click", {{Step::Move, 70, 90}, {Step::Down, 70, 90}, {Step::Up, 250, 90}},
       "A.enter A.down A.exit B.enter A.beginDrag A.drag A.up A.endDrag"},
      {"the wheel scrolls the element under the pointer", {{Step::Wheel, 250, 90}}, "B.scroll"},
  };
  // The order of the cases is part of the expectations. The crossing case ends at x 160, in the
  // gap between A and B, so the next one hears A.enter again; the wheel case finds the pointer
  // already on B and hears just the scroll.
  for (const Case& c : cases) EXPECT_EQ(Run(c.steps), c.heard) << c.name;
}

TEST_F(EventSequence, ClicksReachTheTargetBeneathWhatLetsThemThrough) {
  Record(AddImage("Below", 0, 0, 200, 120)->node());
  Image* cover = AddImage("Cover", 0, 0, 200, 120);
  Record(cover->node());
  const std::vector<Step> click{{Step::Down, 160, 90}, {Step::Up, 160, 90}};
  EXPECT_EQ(Run(click), "Cover.enter Cover.down Cover.up Cover.click");

  cover->raycastTarget = false;
  // The pointer has not moved, yet the hover is worked out anew: the cover no longer takes hits,
  // so it gets its exit before Below is entered.
  EXPECT_EQ(Run(click), "Cover.exit Below.enter Below.down Below.up Below.click");

  cover->raycastTarget = true;
  auto* group = cover->node()->AddComponent<CanvasGroup>();
  // The image is a raycast target again, but the group on its node lets hits through. The pointer
  // is already over Below, so no enter is heard.
  group->blocksRaycasts = false;
  EXPECT_EQ(Run(click), "Below.down Below.up Below.click");
}

TEST_F(EventSequence, NestedCanvasesAreHitInSortingOrder) {
  // Two overlapping children, each on its own canvas; the higher order wins
  // whatever the order in the hierarchy.
  Image* first = AddImage("First", 0, 0, 100, 100);
  Image* second = AddImage("Second", 0, 0, 100, 100);
  Record(first->node());
  Record(second->node());
  auto* c1 = first->node()->AddComponent<Canvas>();
  auto* c2 = second->node()->AddComponent<Canvas>();
  // Lets the nested canvases sort by their own order. Second comes later among the siblings and
  // would otherwise lie on top, so First winning with 5 against 1 shows that the order decides.
  c1->overrideSorting = c2->overrideSorting = true;
  c1->sortingOrder = 5;
  c2->sortingOrder = 1;
  const std::vector<Step> click{{Step::Down, 160, 90}, {Step::Up, 160, 90}};
  EXPECT_EQ(Run(click), "First.enter First.down First.up First.click");
  // 9 against 5 turns the result round without touching the hierarchy.
  c2->sortingOrder = 9;
  EXPECT_EQ(Run({{Step::Move, 161, 90}, {Step::Down, 161, 90}, {Step::Up, 161, 90}}),
            "First.exit Second.enter Second.down Second.up Second.click");
}

TEST_F(EventSequence, ButtonClicksOnceAndTintsWhilePressed) {
  Image* img = AddImage("Button", 0, 0, 120, 40);
  auto* button = img->node()->AddComponent<Button>();
  // With no fade the tint takes its final colour at once, so it can be compared right after the
  // press.
  button->colors.fadeDuration = 0;
  int clicks = 0;
  button->onClick.Add([&] { ++clicks; });
  player->Step(1);
  Press(160, 90);
  EXPECT_EQ(img->tint, button->colors.pressedColor);
  Release(160, 90);
  EXPECT_EQ(clicks, 1);
  // After the release the button stays selected, so it shows the selected colour rather than the
  // normal one.
  EXPECT_EQ(img->tint, button->colors.selectedColor);
  // A button that is not interactable ignores the click, so the count stays at 1, and it takes the
  // disabled colour.
  button->interactable = false;
  Click(160, 90);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(img->tint, button->colors.disabledColor);
}

TEST_F(EventSequence, TogglesInAGroupKeepOneOn) {
  auto* group = canvasNode->AddComponent<ToggleGroup>();
  Toggle* toggles[3];
  for (int i = 0; i < 3; ++i) {
    // Centres at x -100, 0 and 100 fall on screen x 60, 160 and 260, so a click at 160 hits the
    // middle toggle alone.
    Image* img = AddImage("T" + std::to_string(i), -100.0f + 100.0f * i, 0, 60, 60);
    toggles[i] = img->node()->AddComponent<Toggle>();
    toggles[i]->group = group;
  }
  toggles[0]->SetIsOn(true);
  player->Step(1);
  Click(160, 90);  // the middle one
  // Turning one toggle on makes the group turn off the one that was on.
  EXPECT_FALSE(toggles[0]->isOn());
  EXPECT_TRUE(toggles[1]->isOn());
  Click(160, 90);  // no switch-off in this group
  EXPECT_TRUE(toggles[1]->isOn());
  // With switch-off allowed, the same click on the lit toggle now leaves the group with none on.
  group->allowSwitchOff = true;
  Click(160, 90);
  EXPECT_FALSE(group->AnyTogglesOn());
}

}  // namespace
