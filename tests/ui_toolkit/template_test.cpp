// UI screens from node templates, and templates with faults.
#include <gtest/gtest.h>

#include <functional>

#include "engine/templates/node_template.h"
#include "engine/ui/layout.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_resources.h"
#include "ui_fixture.h"

using namespace engine;
using namespace engine::ui;

namespace {

// Turns JSON node templates into live UI nodes and checks the result after layout. The fixture
// registers a texture and a font under the names the JSON uses, and Build parses a text and
// instantiates it under the canvas. The tests cover a correct screen, one with faults that must be
// logged without stopping the build, and a round trip in which SaveTemplate's output goes back
// through Build. Positions are checked only after a step, since layout and pending positions are
// applied by then.
class UiTemplate : public uitest::UiTest {
 protected:
  UiTemplate() {
    // The registry is global, so it is emptied before use and again in the destructor; otherwise
    // entries would leak from one test into another.
    UiResources::Default().Clear();
    UiResources::Default().AddTexture("UI/panel.png", uitest::PanelTexture());
    UiResources::Default().AddFont("Fonts/Main.ttc", uitest::TestFont());
  }
  ~UiTemplate() override { UiResources::Default().Clear(); }
  // Returns null when the text does not parse, so callers assert on the result before using it.
  Node* Build(const std::string& json) {
    auto t = NodeTemplate::Parse(json, "test");
    return t ? Instantiate(*t, canvasNode) : nullptr;
  }
};

TEST_F(UiTemplate, BuildsControlsWithTheirFieldsAndReferences) {
  // The Button refers to the Image beside it by id: "okImage" is declared on the component and
  // "#okImage" points to it.
  Node* root = Build(R"({"root": {"name": "Panel",
    "components": [{"type": "RectTransform", "fields": {"sizeDelta": [200, 120], "anchoredPosition": [10, 5]}},
                   {"type": "Image", "fields": {"sprite": {"texture": "UI/panel.png", "border": [10, 10, 10, 10]},
                                                 "type": "Sliced", "color": [1, 1, 1, 1]}},
                   {"type": "VerticalLayoutGroup", "fields": {"padding": {"left": 8, "right": 8, "top": 8, "bottom": 8},
                                                             "spacing": 4, "childControlWidth": true,
                                                             "childForceExpandHeight": false}}],
    "children": [
      {"name": "Title", "components": [{"type": "RectTransform", "fields": {"sizeDelta": [0, 24]}},
                                       {"type": "Text", "fields": {"text": "标题", "font": "Fonts/Main.ttc",
                                                                   "alignment": "MiddleCenter", "fontSize": 18}}]},
      {"name": "Ok", "components": [{"type": "RectTransform", "fields": {"sizeDelta": [0, 30]}},
                                    {"type": "Image", "id": "okImage"},
                                    {"type": "Button", "fields": {"targetGraphic": {"ref": "#okImage"},
                                                                  "colors": {"pressedColor": [1, 0, 0, 1]}}}]},
      {"name": "Volume", "components": [{"type": "RectTransform", "fields": {"sizeDelta": [0, 20]}},
                                        {"type": "Slider", "fields": {"minValue": 0, "maxValue": 10, "value": 4,
                                                                      "wholeNumbers": true, "direction": "LeftToRight"}}]}
    ]}})");
  ASSERT_NE(root, nullptr);
  player->Step(1);
  auto* rt = root->GetComponent<RectTransform>();
  EXPECT_EQ(rt->sizeDelta, (Vec2{200, 120}));
  EXPECT_EQ(rt->anchoredPosition(), (Vec2{10, 5}));
  auto* image = root->GetComponent<Image>();
  ASSERT_TRUE(image->sprite && image->sprite->texture);
  EXPECT_EQ(image->type, Image::Type::Sliced);
  EXPECT_EQ(image->sprite->border[2], 10);
  Button* ok = root->FindChild("Ok")->GetComponent<Button>();
  // The reference must resolve to the Image built on this very node, hence the comparison of
  // pointers.
  EXPECT_EQ(ok->targetGraphic.Get(), root->FindChild("Ok")->GetComponent<Image>());
  EXPECT_EQ(ok->colors.pressedColor, (ColorF{1, 0, 0, 1}));
  EXPECT_EQ(root->FindChild("Volume")->GetComponent<Slider>()->value(), 4);
  // The layout group placed the children top-down inside the padding.
  auto* title = root->FindChild("Title")->GetComponent<RectTransform>();
  // The group controls the width, 200 - 8 - 8 = 184, and leaves the height at the template's 24.
  EXPECT_EQ(title->size(), (Vec2{184, 24}));
  // Measured from the parent's top left corner to the child's centre: half of 184 is 92 and half
  // of 24 is 12, which gives (100, -20).
  EXPECT_EQ(title->anchoredPosition(), (Vec2{8 + 92, -8 - 12}));
  auto* okRt = root->FindChild("Ok")->GetComponent<RectTransform>();
  // Top padding 8, the title's 24, spacing 4 and half of this row's 30 add up to 51 below the top.
  EXPECT_EQ(okRt->anchoredPosition().y, -8 - 24 - 4 - 15);
}

TEST_F(UiTemplate, FaultsAreLoggedAndTheRestIsBuilt) {
  // Created before Build, so that messages from parsing and instantiating are caught.
  rendertest::LogRecorder logs;
  // Each fault is of a different kind: a string where a vector or number belongs, an unknown
  // component type, and a sprite and a font that do not exist. "Fine" has none and shows that its
  // faulty siblings do not affect it.
  Node* root = Build(R"({"root": {"name": "Screen",
    "components": [{"type": "RectTransform", "fields": {"sizeDelta": "wide"}},
                   {"type": "Blinker", "fields": {"rate": 2}}],
    "children": [
      {"name": "Icon", "components": [{"type": "RectTransform"},
                                      {"type": "Image", "fields": {"sprite": "UI/nowhere.png", "fillAmount": "half"}}]},
      {"name": "Label", "components": [{"type": "RectTransform"},
                                       {"type": "Text", "fields": {"text": "hello", "font": "Fonts/none.ttf"}}]},
      {"name": "Fine", "components": [{"type": "RectTransform"}, {"type": "Image"}]}
    ]}})");
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(logs.Contains("Blinker")) << logs.All();
  EXPECT_TRUE(logs.Contains("sizeDelta")) << logs.All();
  EXPECT_TRUE(logs.Contains("fillAmount")) << logs.All();
  EXPECT_TRUE(logs.Contains("Icon")) << logs.All();
  // Several frames run so that a lookup repeated on every frame would push the log counts below
  // past 2.
  player->Step(3);
  // The missing sprite and font draw nothing, logged once each.
  EXPECT_EQ(root->FindChild("Icon")->GetComponent<Image>()->mesh().currentVertCount(), 0);
  EXPECT_EQ(root->FindChild("Label")->GetComponent<Text>()->mesh().currentVertCount(), 0);
  // An Image that names no sprite still draws a plain quad of 4 vertices, unlike "Icon", whose
  // named sprite is missing.
  EXPECT_EQ(root->FindChild("Fine")->GetComponent<Image>()->mesh().currentVertCount(), 4);
  int sprites = 0, fonts = 0;
  for (const auto& [level, text] : logs.lines) {
    // Each find adds 0 or 1, so a line counts once however often it names the file.
    sprites += text.find("nowhere.png") != std::string::npos;
    fonts += text.find("none.ttf") != std::string::npos;
  }
  EXPECT_EQ(sprites, 2) << logs.All();  // the loader's line and the template's
  EXPECT_EQ(fonts, 2) << logs.All();
}

TEST_F(UiTemplate, ALiveNodeSavedAndBuiltAgainKeepsItsAnchoredPositions) {
  Node* panel = Rect("Panel", 40, -20, 120, 80);
  Node* badge = Rect("Badge", 0, 0, 20, 20, panel);
  RectTransform* rt = EnsureRectTransform(badge);
  // The badge hangs on the panel's top right corner, which is (60, 40) from the centre of the
  // 120x80 panel.
  rt->anchorMin = rt->anchorMax = {1, 1};
  rt->SetAnchoredPosition({-12, -8});
  player->Step(1);  // laid out: nothing pending any more
  // The cases run in order on the same nodes, so each starts from where the last one left the
  // badge. In the second, local position (30, 10) less the corner (60, 40) gives (-30, -30). In
  // the third, the position still pending must be saved and not the one in effect.
  const struct {
    const char* what;
    std::function<void()> before;
    Vec2 panel, badge;
  } cases[] = {
      {"laid out", [] {}, {40, -20}, {-12, -8}},
      {"moved by its position", [&] { badge->SetLocalPosition({30, 10, 0}); }, {40, -20}, {-30, -30}},
      {"a template's position still pending", [&] { rt->pendingAnchoredPosition = {5, 6}; }, {40, -20}, {5, 6}},
  };
  for (const auto& c : cases) {
    c.before();
    const std::string saved = SaveTemplate(*panel);
    // No node name here contains "null", so a match could only come from a value written as null.
    EXPECT_EQ(saved.find("null"), std::string::npos) << c.what << ": " << saved;
    Node* copy = Build(saved);
    ASSERT_NE(copy, nullptr) << c.what;
    // Applies pending positions to the copy and the original alike, so that their corners can be
    // compared below.
    player->Step(1);
    EXPECT_EQ(EnsureRectTransform(copy)->anchoredPosition(), c.panel) << c.what;
    EXPECT_EQ(EnsureRectTransform(copy->FindChild("Badge"))->anchoredPosition(), c.badge) << c.what;
    Vec3 a[4], b[4];
    EnsureRectTransform(copy->FindChild("Badge"))->GetWorldCorners(a);
    EnsureRectTransform(badge)->GetWorldCorners(b);
    EXPECT_EQ(a[0], b[0]) << c.what << ": the copy's badge sits where the original's does";
  }
}

}  // namespace
