// The small widgets on a headless player: the message box pressed through
// the event system, pop tweens on simulated time, the alpha tween with and
// without graphics, and the screen adapters on several screen shapes.
#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/tween/ui_tweener.h"
#include "engine/ui/canvas.h"
#include "engine/ui/selectable.h"
#include "ui/common_message_box.h"
#include "ui/font_set_helper.h"
#include "ui/lumo_followtarget.h"
#include "ui/screen_scalers.h"
#include "ui/tween_widgets.h"
#include "ui_fixture.h"

using engine::Node;
using engine::Vec2;

namespace {

// Runs small UI components on a simulated player and reads back what they did to nodes, colours,
// sizes and callbacks. The WidgetTest cases build their elements in the shared canvas fixture,
// then inject clicks or step frames and compare the state afterwards. Tween checks are worked out
// in frames, at 60 to the second. ScreenShapes stands apart because the screen size is its
// parameter: it builds a fixture object of its own for the shape under test and checks the scaling
// components against expected sizes.
class WidgetTest : public uitest::UiTest {};

TEST_F(WidgetTest, MessageBoxRunsOnlyTheLatestActionsAndHidesItself) {
  Node* box = Rect("Box", 0, 0, 300, 160);
  Node* confirm = AddImage("Confirm", -60, -40, 80, 30, {0, 1, 0, 1}, box)->node();
  Node* cancel = AddImage("Cancel", 60, -40, 80, 30, {1, 0, 0, 1}, box)->node();
  engine::ui::Text* tip = AddText("Tip", "", 0, 30, 280, 40, 16, box);
  auto* mb = box->AddComponent<CommonMessageBox>();
  mb->ConfirmBtn = confirm;
  mb->CancelBtn = cancel;
  mb->TipText = tip;
  player->Step(1);  // the box listens from its first frame
  std::string ran;
  mb->Show("first", [&] { ran += "confirm1 "; }, [&] { ran += "cancel1 "; });
  // Showing again while the box is open replaces the text and both actions, so the click below
  // must run confirm2 and leave confirm1 unrun.
  mb->Show("second", [&] { ran += "confirm2 "; }, [&] { ran += "cancel2 "; });
  EXPECT_EQ(tip->text, "second");
  EXPECT_TRUE(mb->isShowing());
  Click(160 - 60, 90 - 40);  // the confirm button (screen y upwards)
  EXPECT_EQ(ran, "confirm2 ");
  EXPECT_FALSE(mb->isShowing());

  // An action that shows the box again keeps its new prompt.
  mb->Show("retry?", [&] { mb->Show("failed again", nullptr, nullptr); }, nullptr);
  // The action calls Show from inside the click. Hiding the box after running the action would
  // close the prompt that the action had just opened.
  Click(160 - 60, 90 - 40);
  EXPECT_TRUE(mb->isShowing());
  EXPECT_EQ(tip->text, "failed again");
  Click(160 + 60, 90 - 40);  // cancel with no action: only hides
  EXPECT_FALSE(mb->isShowing());
}

TEST_F(WidgetTest, TweenOpenAndCloseEndAtFullSizeWithOneCallback) {
  struct Case {
    const char* what;
    bool open;
    // Seconds from the start of the tween; the callback is due at endsAt.
    float peakAt, endsAt;
  } cases[] = {{"open", true, 0.16f, 0.24f}, {"close", false, 0.08f, 0.16f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Node* panel = Rect("Panel", 0, 0, 100, 100);
    int calls = 0;
    auto tween = c.open ? TweenUtils::TweenOpen(panel, [&] { ++calls; }) : TweenUtils::TweenClose(panel, [&] { ++calls; });
    ASSERT_NE(tween, nullptr);
    // Opening puts the panel at scale 0 at once, before any frame runs; closing starts from full
    // size.
    EXPECT_FLOAT_EQ(panel->localScale().x, c.open ? 0.0f : 1.0f);
    const double start = player->time().time;
    float peak = 0;
    // The 0.02 s margin is longer than one 1/60 s frame, so the loop stops short of the end. For
    // "open" it leaves after 14 frames at about 0.233 s, before 0.24; the 3 frames below reach
    // 0.283 s and must bring the callback.
    while (player->time().time - start < c.endsAt - 0.02) {
      player->Step(1);
      peak = std::max(peak, panel->localScale().x);
    }
    EXPECT_EQ(calls, 0) << "not before " << c.endsAt << " s";
    EXPECT_GT(peak, 1.02f) << "overshoots";
    player->Step(3);
    EXPECT_EQ(calls, 1);
    EXPECT_FLOAT_EQ(panel->localScale().x, 1.0f);
    // Ten frames past the end show that the callback does not repeat.
    player->Step(10);
    EXPECT_EQ(calls, 1);
  }
  // The recorder has to exist before the call whose message it should catch. A null node gives a
  // null tween and a logged error instead of a crash.
  rendertest::LogRecorder log;
  EXPECT_EQ(TweenUtils::TweenClose(nullptr, [] {}), nullptr);
  EXPECT_TRUE(log.Contains("[CommonUtils] TweenClose 参数 transform 不能为空！"));
}

TEST_F(WidgetTest, TweenAlphaLumoReachesChildrenAndReadsOneWithoutAGraphic) {
  Node* bare = Rect("Bare", 0, 0, 10, 10);
  auto* none = bare->AddComponent<TweenAlphaLumo>();
  EXPECT_EQ(none->value(), 1.0f);
  none->SetValue(0.3f);  // nothing to set
  EXPECT_EQ(none->value(), 1.0f);

  engine::ui::Image* parent = AddImage("Parent", 0, 0, 100, 100, {0.2f, 0.4f, 0.6f, 1});
  engine::ui::Image* child = AddImage("Child", 0, 0, 50, 50, {1, 1, 1, 1}, parent->node());
  auto* with = parent->node()->AddComponent<TweenAlphaLumo>();
  // Without this flag the child's alpha would not be expected to follow the parent's.
  with->IncludeChildren = true;
  with->SetValue(0.5f);
  EXPECT_FLOAT_EQ(parent->color->a, 0.5f);
  EXPECT_FLOAT_EQ(parent->color->g, 0.4f) << "the other channels stay";
  EXPECT_FLOAT_EQ(child->color->a, 0.5f);

  // A zero duration jumps to the end and leaves the tweener off.
  TweenAlphaLumo* now = TweenAlphaLumo::Begin(parent->node(), 0, 0.2f);
  EXPECT_EQ(now, with);
  EXPECT_FLOAT_EQ(parent->color->a, 0.2f);
  EXPECT_FALSE(now->enabled());

  // From 0.2 to 1.0 over 0.5 s: after 15 frames half the time is gone and the alpha is near 0.2 +
  // 0.8 / 2 = 0.6. The tolerance of 0.05 covers about one frame of travel, 0.8 / 30 = 0.027.
  TweenAlphaLumo::Begin(parent->node(), 0.5f, 1.0f);
  EXPECT_FLOAT_EQ(with->from, 0.2f) << "from the current value";
  player->Step(15);  // a quarter of a second
  EXPECT_NEAR(parent->color->a, 0.6f, 0.05f);
  player->Step(30);
  EXPECT_FLOAT_EQ(parent->color->a, 1.0f);
  EXPECT_FLOAT_EQ(child->color->a, 1.0f);
}

TEST_F(WidgetTest, TweenButtonReplaysItsTweensOnEveryPress) {
  engine::ui::Image* image = AddImage("Pressable", 0, 0, 100, 40);
  auto* scale = image->node()->AddComponent<engine::tween::TweenScale>();
  scale->from = {1, 1, 1};
  scale->to = {1.2f, 1.2f, 1.2f};
  scale->duration = 0.1f;
  auto* button = image->node()->AddComponent<TweenButton>();
  // Awake collects the tweeners already on the node, so the TweenScale has to be added first.
  // OnEnable below then resets and disables what was collected.
  button->Awake();  // takes the tweener added before it
  ASSERT_EQ(button->Tweens.size(), 1u);
  button->OnEnable();
  EXPECT_FALSE(scale->enabled()) << "reset and off until pressed";
  for (int press = 0; press < 2; ++press) {
    Press(160, 90);
    Release(160, 90);
    // Ten frames are about 0.167 s, past the 0.1 s duration, so the scale rests at its end value.
    player->Step(10);
    EXPECT_FLOAT_EQ(image->node()->localScale().x, 1.2f) << "press " << press;
  }
}

TEST_F(WidgetTest, FontSetHelperRestylesTheWholeSubtreeOnce) {
  Node* root = Rect("Root", 0, 0, 100, 100);
  engine::ui::Text* a = AddText("A", "a", 0, 0, 50, 20, 14, root);
  // B hangs under A rather than under the root, so the helper must walk deeper than the direct
  // children.
  engine::ui::Text* b = AddText("B", "b", 0, 0, 50, 20, 14, a->node());
  auto* helper = root->AddComponent<FontSetHelper>();
  helper->ReplaceFont = uitest::TestFont();
  helper->Style = engine::FontStyle::Bold;
  player->Step(1);
  EXPECT_EQ(a->fontStyle, engine::FontStyle::Normal) << "nothing until Set";
  helper->Set = true;
  player->Step(1);
  for (engine::ui::Text* t : {a, b}) {
    EXPECT_EQ(t->fontStyle, engine::FontStyle::Bold);
    EXPECT_EQ(t->font, uitest::TestFont());
  }
  // Set works as a one-shot trigger: the helper clears it after the pass, so later frames do not
  // restyle again.
  EXPECT_FALSE(helper->Set);
}

TEST_F(WidgetTest, FollowTargetKeepsTheElementOverItsTarget) {
  Node* eye = Node::Create("Eye");
  eye->SetTag("MainCamera");
  auto* camera = eye->AddComponent<engine::Camera>();
  // Ten units back along z puts the targets below, at z 0 and 5, in front of the camera.
  eye->SetPosition({0, 0, -10});
  Node* hero = Node::Create("Hero");
  Node* badge = Rect("Badge", 0, 0, 20, 20);
  auto* follow = badge->AddComponent<LumoFollowtarget>();
  player->Step(1);  // the canvas pass has placed the canvas on the screen
  follow->SetTarget(hero);
  for (engine::Vec3 at : {engine::Vec3{0, 0, 0}, engine::Vec3{2, 1, 0}, engine::Vec3{-3, -2, 5}}) {
    hero->SetPosition(at);
    player->Step(1);
    // The canvas lies in screen pixels, so the badge's world position can be compared directly
    // with the projected point. The third target differs in depth too, which changes its
    // projection.
    const engine::Vec3 screen = camera->WorldToScreenPoint(at);
    EXPECT_NEAR(badge->position().x, screen.x, 1e-3);
    EXPECT_NEAR(badge->position().y, screen.y, 1e-3);
  }
  const engine::Vec3 last = badge->position();
  hero->Destroy();
  player->Step(2);
  EXPECT_NEAR(badge->position().x, last.x, 1e-3) << "a destroyed target leaves the element where it was";
}

struct ScreenCase {
  int width, height;
  float match;  // what DynamicCanvasScaler picks against a 16:9 reference
  // The size is scaled per axis by screen / 1920x1080: 1024x768 gives 200 * 1024 / 1920 = 106.67
  // and 100 * 768 / 1080 = 71.11.
  Vec2 scaled;  // a 200x100 element under ScaleWithScreen
};

class ScreenShapes : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(ScreenShapes, AdaptersFollowTheScreen) {
  const ScreenCase c = GetParam();
  // The fixture is built by hand because its size comes from the parameter. TestBody must be
  // overridden since it is pure virtual in the gtest base, and the using lines make the protected
  // members reachable.
  struct Screen : uitest::UiTest {
    Screen(int w, int h) : UiTest(w, h) {}
    void TestBody() override {}
    using UiTest::canvasNode;
    using UiTest::player;
  } screen(c.width, c.height);
  Node* canvasNode = screen.canvasNode;
  auto* scaler = canvasNode->AddComponent<engine::ui::CanvasScaler>();
  scaler->referenceResolution = {1280, 720};
  // Starts at a value that none of the cases expects, so a match below proves that Awake wrote it.
  scaler->matchWidthOrHeight = 0.5f;
  canvasNode->AddComponent<DynamicCanvasScaler>()->Awake();
  EXPECT_EQ(scaler->matchWidthOrHeight, c.match);

  Node* element = Node::Create("Element", canvasNode);
  auto* rect = element->AddComponent<engine::ui::RectTransform>();
  rect->sizeDelta = {200, 100};
  // The size must be set before this line: the component rescales it as it is added, with no frame
  // stepped before the checks.
  element->AddComponent<ScaleWithScreen>();
  EXPECT_NEAR(rect->sizeDelta->x, c.scaled.x, 0.01f);
  EXPECT_NEAR(rect->sizeDelta->y, c.scaled.y, 0.01f);

  // LumoScaler: one pass over the subtree in the frame Start is set.
  auto* lumo = element->AddComponent<LumoScaler>();
  lumo->Factor = {2, 0.5f};
  screen.player->Step(1);
  EXPECT_NEAR(rect->sizeDelta->x, c.scaled.x, 0.01f);
  lumo->Start = true;
  // Two frames, so a Start that stayed set would multiply twice. At 1280x720 the width must be
  // 133.33 * 2 = 266.67, not 533.33.
  screen.player->Step(2);
  EXPECT_NEAR(rect->sizeDelta->x, c.scaled.x * 2, 0.01f);
  EXPECT_NEAR(rect->sizeDelta->y, c.scaled.y * 0.5f, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Widgets, ScreenShapes,
                         ::testing::Values(ScreenCase{1280, 720, 1, {133.33f, 66.67f}},   // 16:9
                                           ScreenCase{1024, 768, 0, {106.67f, 71.11f}},   // 4:3
                                           ScreenCase{2520, 1080, 1, {262.5f, 100}}));   // 21:9

}  // namespace
