// Pictures of the UI toolkit, compared with tests/golden.
#include <gtest/gtest.h>

#include "engine/render/frame_renderer.h"
#include "engine/templates/node_template.h"
#include "engine/ui/layout.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_resources.h"
#include "ui_fixture.h"

using namespace engine;
using namespace engine::ui;

namespace {

// Builds UI scenes in code or from a prefab template, renders them and compares the pixels with a
// stored picture found by name. The fixture tests put images and texts on the fixture's canvas, at
// positions counted from the parent's centre, and take the shot with RenderFrame. The last suite
// creates its own player for each screen size, fills the global UiResources and reads the pixels
// back itself. Whatever could vary between runs, such as a fade or a scroll offset, is settled
// before the shot.
class UiGolden : public uitest::UiTest {};

TEST_F(UiGolden, NineSlicePanelWithAlignedAndWrappedText) {
  Image* panel = AddImage("Panel", 0, 0, 300, 164);
  panel->sprite = uitest::PanelSprite();
  panel->type = Image::Type::Sliced;
  // The boxes are 24 high and 26 apart, so the lines sit 2 units clear of each other. They all
  // have the same 270-wide box, so only the anchor moves the text sideways.
  struct Case {
    const char* text;
    TextAnchor anchor;
    float y;
  } cases[] = {{"Left 左对齐", TextAnchor::MiddleLeft, 56},
               {"Centre 居中", TextAnchor::MiddleCenter, 30},
               {"Right 右对齐", TextAnchor::MiddleRight, 4}};
  for (const Case& c : cases) {
    Text* t = AddText("Line", c.text, 0, c.y, 270, 24, 16, panel->node());
    t->alignment = c.anchor;
  }
  // The 60-high box centred at -46 spans -76 to -16. That stays inside the panel, whose bottom
  // edge is at -82, and below the last aligned line, which ends at -8.
  Text* wrapped = AddText("Wrapped", "A long line that wraps, 然后是一段会自动换行的中文文字。", 0, -46, 270, 60, 15,
                          panel->node());
  wrapped->alignment = TextAnchor::UpperCenter;
  wrapped->color = {1, 0.9f, 0.6f, 1};
  auto shot = RenderFrame();
  EXPECT_TRUE(rendertest::MatchesGolden(*shot, "ui_panel_text"));
}

}  // namespace

namespace {

class UiGoldenMore : public uitest::UiTest {};

TEST_F(UiGoldenMore, ButtonInNormalAndPressedTints) {
  for (int i = 0; i < 2; ++i) {
    Image* img = AddImage(i == 0 ? "Normal" : "Pressed", i == 0 ? -75.0f : 75.0f, 0, 130, 50);
    img->sprite = uitest::PanelSprite();
    img->type = Image::Type::Sliced;
    img->color = {1, 0.75f, 0.45f, 1};
    auto* b = img->node()->AddComponent<Button>();
    // Without a fade the pressed tint applies in full at once, so the picture does not depend on
    // how many frames pass after the press.
    b->colors.fadeDuration = 0;
    b->colors.pressedColor = {0.55f, 0.55f, 0.55f, 1};
    Text* t = AddText("Label", i == 0 ? "确定 OK" : "按下 Down", 0, 0, 120, 40, 18, img->node());
    t->alignment = TextAnchor::MiddleCenter;
    // The label lies over the middle of its button, just where the press lands. Taking it out of
    // raycasts leaves the button's own image as the thing hit.
    t->raycastTarget = false;
  }
  player->Step(1);
  // The button's centre is 75 right of the middle of the 320x180 screen: 160 + 75 = 235, and 90 is
  // half the height. No release follows, so the button is still down when the picture is taken.
  events->InjectPointerDown({235, 90});  // held on the right-hand button
  auto shot = RenderFrame();
  EXPECT_TRUE(rendertest::MatchesGolden(*shot, "ui_button_tints"));
}

TEST_F(UiGoldenMore, FilledImages) {
  // Tile centres are at least 75 apart in a row and the rows 80 apart, so the 64-unit tiles never
  // overlap. The rightmost ends at 125 + 32 = 157, just inside the screen's half width of 160.
  struct Case {
    Image::FillMethod method;
    float amount;
    int origin;
    bool clockwise;
    float x, y;
  } cases[] = {{Image::FillMethod::Radial360, 0.65f, 2, true, -110, 35},
               {Image::FillMethod::Radial360, 0.3f, 0, false, -30, 35},
               {Image::FillMethod::Radial90, 0.5f, 0, true, 50, 35},
               {Image::FillMethod::Radial180, 0.75f, 0, true, 125, 35},
               {Image::FillMethod::Horizontal, 0.4f, 0, true, -70, -45},
               {Image::FillMethod::Vertical, 0.7f, 0, true, 70, -45}};
  for (const Case& c : cases) {
    // A dark tile of the same size goes underneath, so the part left unfilled is visible. At
    // amount 0.4, for example, the horizontal fill covers 25.6 of the 64 units and the rest stays
    // dark.
    AddImage("Back", c.x, c.y, 64, 64, {0.2f, 0.22f, 0.3f, 1});
    Image* img = AddImage("Fill", c.x, c.y, 64, 64, {0.95f, 0.7f, 0.25f, 1});
    img->type = Image::Type::Filled;
    img->fillMethod = c.method;
    img->fillAmount = c.amount;
    img->fillOrigin = c.origin;
    img->fillClockwise = c.clockwise;
  }
  auto shot = RenderFrame();
  EXPECT_TRUE(rendertest::MatchesGolden(*shot, "ui_filled_images"));
}

TEST_F(UiGoldenMore, MaskedScrollViewClipsAnEntryAtItsEdge) {
  Image* view = AddImage("View", 0, 0, 220, 130, {0.15f, 0.17f, 0.24f, 1});
  view->node()->AddComponent<RectMask2D>();
  Node* content = Rect("Content", 0, 0, 0, 0, view->node());
  auto* crt = content->GetComponent<RectTransform>();
  // The content is stretched across the view's width and hangs from its top edge. With the pivot
  // at the top as well, a positive anchored y is the distance scrolled. The position is set last
  // because it is measured from these anchors and this pivot.
  crt->anchorMin = {0, 1};
  crt->anchorMax = {1, 1};
  crt->pivot = {0.5f, 1};
  crt->SetAnchoredPosition({0, 0});
  auto* group = content->AddComponent<VerticalLayoutGroup>();
  group->spacing = 6;
  group->padding = {6, 6, 6, 6};
  group->childControlWidth = true;
  group->childForceExpandHeight = false;
  // The content starts with height 0 and gets it from its rows: 12 x 30 + 11 gaps of 6 + 12 of
  // padding = 438.
  content->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  for (int i = 0; i < 12; ++i) {
    Image* row = AddImage("Row", 0, 0, 0, 30, i % 2 ? ColorF{0.3f, 0.34f, 0.5f, 1} : ColorF{0.24f, 0.28f, 0.42f, 1},
                          content);
    Text* t = AddText("Label", "条目 Entry " + std::to_string(i + 1), 0, 0, 190, 30, 16, row->node());
    t->alignment = TextAnchor::MiddleLeft;
  }
  auto* scroll = view->node()->AddComponent<ScrollRect>();
  scroll->content = crt;
  scroll->horizontal = false;
  // This frame lets the fitter size the content before it is scrolled. At height 0 there would be
  // nothing to scroll, while at 438 in a 130-high view offsets up to 308 are in range, so 62 is
  // valid. The view then shows 62 to 192 of the content: entry 2 (42 to 72) is cut at the top and
  // entry 6 (186 to 216) at the bottom.
  player->Step(1);
  // Scrolled so that entries are cut at both edges of the view.
  crt->SetAnchoredPosition({0, 62});
  auto shot = RenderFrame();
  EXPECT_TRUE(rendertest::MatchesGolden(*shot, "ui_masked_scroll_view"));
}

TEST_F(UiGoldenMore, GridLayout) {
  Image* board = AddImage("Board", 0, 0, 300, 160, {0.16f, 0.18f, 0.25f, 1});
  auto* grid = board->node()->AddComponent<GridLayoutGroup>();
  // Four columns take 4 x 60 + 3 x 10 = 270 of the 280 units inside the padding, so centring shows
  // as 5 spare units on each side. Ten cells make three rows, and 3 x 40 + 2 x 10 = 140 fills the
  // inner height exactly.
  grid->cellSize = {60, 40};
  grid->spacing = {10, 10};
  grid->padding = {10, 10, 10, 10};
  grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
  grid->constraintCount = 4;
  grid->childAlignment = TextAnchor::MiddleCenter;
  for (int i = 0; i < 10; ++i) {
    const float k = static_cast<float>(i) / 10;
    // The 10x10 size is only a placeholder, as the grid resizes each cell to cellSize. The colour
    // shifts evenly with the index, so a cell in the wrong place shows up in the picture.
    Image* cell = AddImage("Cell", 0, 0, 10, 10, {0.9f - k * 0.5f, 0.4f + k * 0.4f, 0.3f + k * 0.6f, 1}, board->node());
    Text* t = AddText("N", std::to_string(i + 1), 0, 0, 60, 40, 18, cell->node());
    t->alignment = TextAnchor::MiddleCenter;
  }
  auto shot = RenderFrame();
  EXPECT_TRUE(rendertest::MatchesGolden(*shot, "ui_grid_layout"));
}

TEST_F(UiGoldenMore, OutlineAndShadowText) {
  // A mid-tone backdrop over the whole screen lets both the dark effects and the text stand out.
  AddImage("Back", 0, 0, 320, 180, {0.45f, 0.6f, 0.8f, 1});
  Text* plain = AddText("Plain", "Plain 普通", 0, 55, 300, 40, 26);
  plain->alignment = TextAnchor::MiddleCenter;
  Text* outlined = AddText("Outlined", "Outline 描边", 0, 5, 300, 40, 26);
  outlined->alignment = TextAnchor::MiddleCenter;
  auto* outline = outlined->node()->AddComponent<Outline>();
  outline->effectColor = {0.1f, 0.05f, 0.2f, 1};
  outline->effectDistance = {1.5f, 1.5f};
  Text* shadowed = AddText("Shadowed", "Shadow 阴影", 0, -45, 300, 40, 26);
  shadowed->alignment = TextAnchor::MiddleCenter;
  auto* shadow = shadowed->node()->AddComponent<Shadow>();
  shadow->effectColor = {0, 0, 0, 0.7f};
  // Offset to the right and down, since y grows upwards. With alpha 0.7 some of the backdrop shows
  // through the shadow.
  shadow->effectDistance = {3, -3};
  auto shot = RenderFrame();
  EXPECT_TRUE(rendertest::MatchesGolden(*shot, "ui_outline_shadow_text"));
}

// The demo's camp screen, built from its template, at two screen sizes and
// two scaler settings: scaled with the screen it looks the same at both
// sizes; at constant pixel size it keeps its pixels on the bigger screen
// (at 1280x720 both settings give the same picture).
struct ScreenCase {
  int width, height;
  CanvasScaler::ScaleMode mode;
  const char* golden;
};

// Derives from the plain gtest base and not from UiTest, because the screen size has to be in the
// options before the player is constructed.
class DemoScreenGolden : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(DemoScreenGolden, SameScreenUnderTwoScalerSettings) {
  const ScreenCase c = GetParam();
  engine::PlayerOptions options;
  options.width = c.width;
  options.height = c.height;
  options.folders.persistent = "/tmp/bc-ui-golden";
  engine::Player player(options);
  // The default resources are shared by the whole process, so entries from earlier tests are
  // dropped here and this test's own search folder is dropped at the end.
  UiResources::Default().Clear();
  UiResources::Default().AddSearchFolder(rendertest::SourcePath("demo/content"));
  auto bytes = rendertest::ReadFile(rendertest::SourcePath("demo/content/UI/DemoScreen.prefab"));
  auto t = NodeTemplate::Parse(bytes, "DemoScreen.prefab");
  ASSERT_TRUE(t);
  Node* screen = Instantiate(*t);
  ASSERT_NE(screen, nullptr);
  // The mode is set before the first step, so no frame is laid out with the prefab's own setting.
  screen->GetComponent<CanvasScaler>()->uiScaleMode = c.mode;
  // Rows as the demo's script adds them.
  Node* content = screen->FindChild("Panel/List/Viewport/Content");
  ASSERT_NE(content, nullptr);
  for (int i = 1; i <= 12; ++i) {
    Node* row = Node::Create("Entry", content);
    EnsureRectTransform(row)->sizeDelta = {0, 36};
    row->AddComponent<Image>()->color = i % 2 ? ColorF{0.17f, 0.19f, 0.28f, 1} : ColorF{0.22f, 0.25f, 0.36f, 1};
    Node* label = Node::Create("Label", row);
    EnsureRectTransform(label)->Stretch();
    Text* t = label->AddComponent<Text>();
    t->text = std::to_string(i) + "  补给 Supply";
    t->fontSize = 18;
    t->alignment = TextAnchor::MiddleLeft;
  }
  // The rows are already in place, so these frames lay out and draw the complete screen;
  // ReadPixels then takes what was drawn.
  player.Step(2);
  auto shot = engine::FrameRenderer::Current()->ReadPixels();
  EXPECT_TRUE(rendertest::MatchesGolden(*shot, c.golden));
  UiResources::Default().Clear();
}

// Both sizes have the same shape, 1.5 times apart. A 36-unit row is therefore 54 pixels high on
// the larger screen when scaled and 36 at constant pixel size. Each case names its own picture.
INSTANTIATE_TEST_SUITE_P(
    Scalers, DemoScreenGolden,
    ::testing::Values(ScreenCase{1280, 720, CanvasScaler::ScaleMode::ScaleWithScreenSize, "ui_demo_scaled_1280x720"},
                      ScreenCase{1920, 1080, CanvasScaler::ScaleMode::ScaleWithScreenSize, "ui_demo_scaled_1920x1080"},
                      ScreenCase{1920, 1080, CanvasScaler::ScaleMode::ConstantPixelSize, "ui_demo_constant_1920x1080"}));

}  // namespace
