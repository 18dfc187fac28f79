// The floating components placed by anchors (WorldPosHud) and built from the
// scene's templates (EffectTextHudView, EffectImageHudView), the behaviours
// they share with HUDText, HUDText's gradient, and a picture of stacked
// entries. Time is the player's simulated clock.
#include <gtest/gtest.h>

#include <functional>

#include "engine/node.h"
#include "engine/render/texture.h"
#include "engine/templates/node_template.h"
#include "engine/tween/ui_tweener.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"
#include "hud/effect_hud_view.h"
#include "hud/hud_text.h"
#include "hud/hud_text_lua.h"
#include "hud/world_pos_hud.h"
#include "render_fixture.h"
#include "ui/text_gradient_color.h"

using engine::Node;
using engine::Vec2;
using engine::Vec3;
namespace ui = engine::ui;

namespace {

const engine::ColorF kWhite{1, 1, 1, 1};
// Passed as both anchors, it pins an entry to the middle of its parent.
const Vec2 kCentre{0.5f, 0.5f};

class FloatingTest : public rendertest::RenderTest {
 protected:
  FloatingTest() {
    canvas = Node::Create("Canvas");
    canvas->AddComponent<ui::RectTransform>();
    canvas->AddComponent<ui::Canvas>();
  }
  Node* Rect(const std::string& name, Node* parent, Vec2 size) {
    Node* n = Node::Create(name, parent);
    n->AddComponent<ui::RectTransform>()->sizeDelta = size;
    return n;
  }
  // A component that wakes once `setup` has filled its fields, as when a
  // template builds it.
  template <class T>
  T* Wake(Node* holder, const std::function<void(T&)>& setup = nullptr) {
    // Adding to an active node would wake the component with its default fields. Tests that set
    // maxTextCount or Prefabs depend on this order, because pools are filled and templates
    // switched off on waking.
    holder->SetActive(false);
    T* c = holder->AddComponent<T>();
    if (setup) setup(*c);
    holder->SetActive(true);
    return c;
  }
  double Now() const { return player->time().realtimeSinceStartup; }
  // Stops at the first frame at or after t. The small tolerance keeps a rounding error in the
  // summed frame times from costing one extra frame.
  void StepUntil(double t) {
    while (Now() < t - 1e-9) player->Step(1);
  }
  // A label template: a node with a text and a tween on a child.
  Node* LabelTemplate(const std::string& name, int fontSize) {
    // The text sits on the root and the image and tween on the child, so an instance has two
    // graphics and one tween, the numbers the pooling test expects. The half-second tween is over
    // well before an entry expires.
    Node* t = Rect(name, canvas, {200, 40});
    auto* label = t->AddComponent<ui::Text>();
    label->fontSize = fontSize;
    label->text = name;
    Node* spark = Rect("Spark", t, {10, 10});
    spark->AddComponent<ui::Image>();
    auto* move = spark->AddComponent<engine::tween::TweenPosition>();
    move->from = {0, 0, 0};
    move->to = {30, 0, 0};
    move->duration = 0.5f;
    return t;
  }
  Node* canvas;
};

std::string TextOf(const LabelEntry& e) { return e.label->text; }

// What HUDText and WorldPosHud share: a number merges into one of the same
// sign added less than a second ago; 0 shows nothing; a fraction rounds.
TEST_F(FloatingTest, NumbersMergeTheSameWayInBothLabelComponents) {
  Node* target = Rect("Target", canvas, {100, 100});
  // The two Add methods take different arguments; these wrappers let one loop hold both components
  // to the same results.
  struct Component {
    const char* name;
    std::function<void(float, float)> addNumber;
    std::function<void(const std::string&)> addText;
    // Must return a reference: the list holds unique_ptr and cannot be copied, hence the explicit
    // return type on the lambdas below.
    std::function<const std::vector<std::unique_ptr<LabelEntry>>&()> live;
  };
  HUDText* hud = Wake<HUDText>(Rect("HUDText", canvas, {10, 10}));
  WorldPosHud* world = Wake<WorldPosHud>(Rect("WorldPosHud", canvas, {10, 10}));
  const Component components[] = {
      {"HUDText", [&](float v, float stay) { hud->Add(v, kWhite, stay); },
       [&](const std::string& s) { hud->Add(s, kWhite, 1); }, [&]() -> const auto& { return hud->live(); }},
      {"WorldPosHud", [&](float v, float stay) { world->Add(v, kWhite, stay, {5, 7, 0}, target, kCentre, kCentre); },
       [&](const std::string& s) { world->Add(s, kWhite, 1, {5, 7, 0}, target, kCentre, kCentre); },
       [&]() -> const auto& { return world->live(); }},
  };
  for (const Component& c : components) {
    SCOPED_TRACE(c.name);
    // Reads the live list afresh at each call and keeps its order.
    auto shown = [&] {
      std::vector<std::string> out;
      for (const auto& e : c.live()) out.push_back(TextOf(*e));
      return out;
    };
    c.addNumber(0, 1);
    EXPECT_TRUE(shown().empty()) << "0 shows nothing";
    // 25 and 17 arrive in the same frame with the same sign, so one entry shows their sum, 42,
    // with a plus sign.
    c.addNumber(25, 1);
    c.addNumber(17, 1);
    EXPECT_EQ(shown(), std::vector<std::string>{"+42"});
    // Still within the second, but the other sign gives -5 an entry of its own, and +42 stays as
    // it was. The text does not merge either.
    c.addNumber(-5, 1);
    c.addText("暴击");
    EXPECT_EQ(shown(), (std::vector<std::string>{"+42", "-5", "暴击"}));
    // Just past the one-second window. Comparing the newest entry alone keeps the check
    // independent of which older ones are still live.
    StepUntil(Now() + 1.05);
    c.addNumber(2.6f, 1);
    EXPECT_EQ(shown().back(), "+3") << "a second later a new entry; 2.6 shows as +3";
  }
}

TEST_F(FloatingTest, WorldPosHudPlacesItsEntriesUnderTheGivenParentByAnchors) {
  Node* holder = Rect("Holder", canvas, {10, 10});
  WorldPosHud* world = Wake<WorldPosHud>(holder, [](WorldPosHud& w) { w.spacing = 3; });
  // Unlike HUDText, whose pool the count test finds under its holder right after waking.
  EXPECT_EQ(holder->childCount(), 0u) << "waking creates no entry";
  Node* frame = Rect("UnitFrame", canvas, {120, 60});
  // Moved off the centre on purpose: entries are placed relative to this frame, so the -80 and 40
  // must not turn up in their anchored positions.
  frame->GetComponent<ui::RectTransform>()->SetAnchoredPosition({-80, 40});
  // The two corners differ so that swapped anchor arguments would fail the checks below.
  const Vec2 max{1, 1}, min{1, 0};
  world->Add(std::string("升级"), kWhite, 0.5f, {10, 20, 0}, frame, max, min);
  world->Add(std::string("+5 力量"), kWhite, 2.0f, {10, 20, 0}, frame, max, min);
  ASSERT_EQ(world->live().size(), 2u);
  const LabelEntry& first = *world->live()[0];
  EXPECT_EQ(first.labelTrans->parent(), frame);
  EXPECT_EQ(first.labelRectTrans->anchorMax, max);
  EXPECT_EQ(first.labelRectTrans->anchorMin, min);
  // Placed when it was the one live entry: 20 + 3 × 1 = 23. No frame has run yet, so this is the
  // position given by Add, before any stacking.
  EXPECT_EQ(first.labelRectTrans->anchoredPosition(), (Vec2{10, 20 + 3}))
      << "start y + spacing × the number of live entries";
  // The start is kept as it was passed in, without the spacing, so later frames can work from it.
  EXPECT_EQ(first.startPos, (Vec3{10, 20, 0}));
  StepUntil(Now() + 0.3);  // both grown to full size, neither moving yet
  const LabelEntry& later = *world->live()[1];
  // Once frames run, the spacing is multiplied by the place in the list: the second entry gets 20
  // + 3 × 1 = 23, and the first gets 20 + 3 × 0 plus the 20 of text below it, which is 40.
  EXPECT_EQ(later.labelRectTrans->anchoredPosition(), (Vec2{10, 20 + 3 * 1}));
  EXPECT_EQ(first.labelRectTrans->anchoredPosition(), (Vec2{10, 20 + 0 + 20}))
      << "the earlier entry one text height (fontSize 20 at scale 1) above";
}

// The stacking height is the rendered text height rounded to an integer,
// halves to the even one.
TEST_F(FloatingTest, StackingHeightRoundsHalvesToEven) {
  // The halves go both ways: 12.5 gives 12, 13.5 gives 14 and 10.5 gives 10. Rounding halves up
  // would give 13 and 11, so these cases tell the two rules apart, while 20 × 1 has nothing to
  // round.
  struct Case {
    int fontSize;
    float scale;
    float gap;
  } cases[] = {{25, 0.5f, 12}, {27, 0.5f, 14}, {20, 1, 20}, {21, 0.5f, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fontSize);
    Node* holder = Rect("Hud", canvas, {10, 10});
    HUDText* hud = Wake<HUDText>(holder, [&](HUDText& h) {
      h.fontSize = c.fontSize;
      // Equal values at both keys hold the scale constant, so the height does not depend on how
      // far the entry has grown.
      h.scaleCurve = engine::AnimationCurve({{0, c.scale}, {0.25f, c.scale}});
    });
    hud->Add(std::string("a"), kWhite, 0.5f);
    hud->Add(std::string("b"), kWhite, 1.0f);
    // One frame lets the component stack the two entries before their heights are compared.
    player->Step(1);
    const auto& list = hud->live();
    EXPECT_FLOAT_EQ(list[0]->labelTrans->localPosition().y - list[1]->labelTrans->localPosition().y, c.gap);
    // Removes this case's component so that it does not go on running beside the next one.
    holder->Destroy();
  }
}

// maxTextCount comes from templates of downloaded bundles: a huge one is
// held to the global bound, a negative one shows nothing.
TEST_F(FloatingTest, TheCountIsBounded) {
  // A count of 1000000 pools just floating::maxEntries labels, and three Adds all show. With -4
  // nothing is pooled or shown, and with 2 the third Add still leaves two live.
  struct Case {
    int maxTextCount;
    size_t pooledAtWake, shownOfThree;
  } cases[] = {{1000000, static_cast<size_t>(floating::maxEntries), 3}, {-4, 0, 0}, {2, 2, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.maxTextCount);
    Node* holder = Rect("Hud", canvas, {10, 10});
    HUDText* hud = Wake<HUDText>(holder, [&](HUDText& h) { h.maxTextCount = c.maxTextCount; });
    // The pool is made on waking, one child node per label, so the child count is the pool size.
    EXPECT_EQ(holder->childCount(), c.pooledAtWake);
    for (int i = 0; i < 3; ++i) hud->Add(std::string("x"), kWhite, 1);
    EXPECT_EQ(hud->live().size(), c.shownOfThree);
    holder->Destroy();
  }
}

TEST_F(FloatingTest, GradientOnEveryNewLabel) {
  const engine::ColorF top{1, 0.9f, 0.3f, 1}, bottom{0.8f, 0.3f, 0, 1};
  Node* plain = Rect("Plain", canvas, {10, 10});
  HUDText* without = Wake<HUDText>(plain);
  without->Add(std::string("x"), kWhite, 1);
  // Without applyGradient the component is missing altogether, not merely disabled.
  EXPECT_EQ(without->live()[0]->labelTrans->GetComponent<TextGradientColor>(), nullptr);

  HUDText* hud = Wake<HUDText>(Rect("Gold", canvas, {10, 10}), [&](HUDText& h) {
    // Set before waking, because labels are already made then. A count of 2 makes three Adds
    // outrun that pool.
    h.applyGradient = true;
    h.gradientTop = top;
    h.gradienBottom = bottom;
    h.maxTextCount = 2;
  });
  for (int i = 0; i < 3; ++i) hud->Add(std::string("x"), kWhite, static_cast<float>(i));  // the third is a new node
  for (const auto& e : hud->live()) {
    const auto* g = e->labelTrans->GetComponent<TextGradientColor>();
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->enabled());
    // The component holds 8-bit colours, so the float settings go through the same conversion
    // before they are compared.
    EXPECT_EQ(g->topColor, top.ToRgba32());
    EXPECT_EQ(g->bottomColor, bottom.ToRgba32());
  }
}

// Label templates are known by name, pooled per name and replay their tweens.
TEST_F(FloatingTest, EffectTextHudViewPoolsPerTemplateAndReplaysTweens) {
  Node* normal = LabelTemplate("Normal", 24);
  Node* crit = LabelTemplate("Crit", 36);
  Node* shadowedCrit = LabelTemplate("Crit", 10);  // the first of a name wins
  // Marks the second Crit template, so that an instance shows which of the two it was made from.
  Rect("Extra", shadowedCrit, {5, 5});
  Node* holder = Rect("Effects", canvas, {10, 10});
  rendertest::LogRecorder log;
  auto* view = Wake<EffectTextHudView>(holder, [&](EffectTextHudView& v) {
    // The order matters twice: the first template is the one AddDefault uses, and the first of two
    // equal names is the one found.
    v.Prefabs = {normal, crit, shadowedCrit};
    // Differs from the 24, 36 and 10 of the templates, so a label of size 30 can only have got it
    // from the view.
    v.fontSize = 30;
  });
  EXPECT_FALSE(normal->activeSelf());
  EXPECT_FALSE(crit->activeSelf()) << "templates are deactivated when it wakes";
  Node* parent = Rect("Slot", canvas, {100, 100});

  view->Add("999", "Crit", {1, 0.2f, 0.2f, 1}, 0.2f, {0, 10, 0}, parent, kCentre, kCentre);
  view->AddDefault("12", kWhite, 0.2f, {0, 10, 0}, parent, kCentre, kCentre);
  // An unknown name is logged and adds nothing, which is why two entries are live after three
  // calls.
  view->Add("?", "Missing", kWhite, 0.2f, {0, 10, 0}, parent, kCentre, kCentre);
  EXPECT_TRUE(log.Contains("no label template named \"Missing\""));
  ASSERT_EQ(view->live().size(), 2u);
  const EffectTextEntry& critEntry = *view->live()[0];
  EXPECT_EQ(critEntry.PrefabName, "Crit");
  EXPECT_EQ(view->live()[1]->PrefabName, "Normal") << "AddDefault uses the first template";
  EXPECT_EQ(critEntry.label->text, "999");
  EXPECT_EQ(critEntry.label->fontSize, 30) << "label size from the settings";
  // The colour passed in has alpha 1, yet the label starts out invisible until the curve raises
  // it.
  EXPECT_EQ(critEntry.label->color->a, 0) << "with CurveSwitch the alpha curve sets it";
  EXPECT_EQ(critEntry.gameObj->parent(), parent);
  EXPECT_TRUE(critEntry.gameObj->activeSelf());
  EXPECT_EQ(critEntry.allGraphic.size(), 2u) << "the label and the spark";
  ASSERT_EQ(critEntry.allTween.size(), 1u);
  // Kept to recognise the same node once its entry has gone to the pool and come back.
  Node* critNode = critEntry.gameObj.Get();
  EXPECT_EQ(critNode->FindChild("Extra"), nullptr) << "an instance of the first template named Crit";
  EXPECT_FALSE(shadowedCrit->activeSelf());

  StepUntil(Now() + 0.3);
  // Stacking from the label's font size: the Normal entry (added second,
  // equal movement start) sits at the bottom, the Crit one 30 above it.
  EXPECT_EQ(critEntry.rectTrans->anchoredPosition().y - view->live()[1]->rectTrans->anchoredPosition().y, 30);

  // Far enough for the 0.2 s stay and the curves after it to finish, so both entries expire and go
  // back to the pools of their own names.
  StepUntil(Now() + 3.5);
  EXPECT_TRUE(view->live().empty());
  EXPECT_EQ(view->pooled("Crit"), 1u);
  EXPECT_EQ(view->pooled("Normal"), 1u);
  EXPECT_FALSE(critNode->activeSelf()) << "expired entries are deactivated";
  auto* spark = critNode->FindChild("Spark")->GetComponent<engine::tween::TweenPosition>();
  EXPECT_EQ(spark->tweenFactor(), 1) << "its tween ran to the end";

  // Takes from the Crit pool alone; the Normal one must still hold its single entry.
  view->Add("1000", "Crit", kWhite, 0.2f, {0, 10, 0}, parent, kCentre, kCentre);
  ASSERT_EQ(view->live().size(), 1u);
  EXPECT_EQ(view->live()[0]->gameObj.Get(), critNode) << "the Crit instance is reused";
  EXPECT_EQ(view->pooled("Normal"), 1u);
  // No frame has run since the Add, so a factor of exactly 0 shows that reuse itself rewound the
  // tween, which had stopped at 1.
  EXPECT_EQ(spark->tweenFactor(), 0) << "the tween starts again from its beginning";
  EXPECT_TRUE(spark->enabled());
  EXPECT_TRUE(spark->forward());
}

TEST_F(FloatingTest, WithoutCurveSwitchTheTweensAloneAnimate) {
  Node* tmpl = LabelTemplate("Plain", 24);
  auto* view = Wake<EffectTextHudView>(Rect("Effects", canvas, {10, 10}), [&](EffectTextHudView& v) {
    v.Prefabs = {tmpl};
    // Turns off what the curves write to scale, alpha and offset; they still decide when the entry
    // ends.
    v.CurveSwitch = false;
  });
  view->AddDefault("闪避", kWhite, 0.1f, {0, 0, 0}, canvas, kCentre, kCentre);
  const EffectTextEntry& e = *view->live()[0];
  // Visible at once, where the same check with CurveSwitch on finds 0.
  EXPECT_EQ(e.label->color->a, 1);
  StepUntil(Now() + 2.5);  // well into the movement
  // e refers to a live entry, so these checks come before the step that lets it expire.
  EXPECT_EQ(e.gameObj->localScale(), (Vec3{1, 1, 1}));
  EXPECT_EQ(e.label->color->a, 1) << "alpha left alone";
  EXPECT_EQ(e.offset, 0) << "offset left alone";
  StepUntil(Now() + 1);
  // About 3.5 s have passed in total, against a stay of 0.1 s.
  EXPECT_TRUE(view->live().empty()) << "it still expires with the curves' end";
}

TEST_F(FloatingTest, EffectImageHudViewShowsSpritesAtNativeSizeAndKeepsTheCount) {
  Node* tmpl = Rect("Icon", canvas, {10, 10});
  Node* picture = Rect("Picture", tmpl, {10, 10});
  // The image is on a child, so the view has to look below the template's root, and the native
  // size has to land on that child.
  picture->AddComponent<ui::Image>();
  // 48 by 30 matches neither side of the 10 by 10 rectangle, so a size left unchanged would show.
  auto texture = std::make_shared<engine::Texture2D>(48, 30);
  auto sprite = ui::Sprite::FromTexture(texture, "coin");
  Node* holder = Rect("Images", canvas, {10, 10});
  auto* view = Wake<EffectImageHudView>(holder, [&](EffectImageHudView& v) {
    v.ImageHudPrefab = tmpl;
    v.maxTextCount = 3;
  });
  EXPECT_FALSE(tmpl->activeSelf());
  // Three entries fill maxTextCount exactly; the next one, with a stay of 5 s, is one too many.
  for (int i = 0; i < 3; ++i) view->Add(sprite, 0.5f, {0, 0, 0}, canvas, kCentre, kCentre);
  view->Add(sprite, 5.0f, {0, 0, 0}, canvas, kCentre, kCentre);
  EXPECT_EQ(view->live().size(), 3u);
  EXPECT_EQ(view->pooled(), 1u) << "the entry with the longest stay goes back at once";
  const EffectImageEntry& e = *view->live()[0];
  EXPECT_EQ(e.image->sprite, sprite);
  // Resizing must happen on the instance. A changed template would pass its new size on to later
  // copies.
  EXPECT_EQ(picture->GetComponent<ui::RectTransform>()->sizeDelta, (Vec2{10, 10})) << "the template is untouched";
  EXPECT_EQ(e.image->node()->GetComponent<ui::RectTransform>()->sizeDelta, (Vec2{48, 30}));
  StepUntil(Now() + 0.3);
  const auto& list = view->live();
  // The last two entries are neighbours in the stack, and their distance is the 30 of the sprite's
  // height, not the 10 of the template.
  EXPECT_EQ(list[1]->rectTrans->anchoredPosition().y - list[2]->rectTrans->anchoredPosition().y, 30)
      << "stacked by the image's height";
  view->Add(sprite, 0.5f, {0, 0, 0}, canvas, kCentre, kCentre);
  // The pool goes from 1 to 0 as the entry is taken and back to 1 as one is returned, so the count
  // alone looks unchanged.
  EXPECT_EQ(view->pooled(), 1u) << "the pooled entry was taken and the newest over the count went back";
}

TEST_F(FloatingTest, TheViewsLoadFromANodeTemplate) {
  // Comes before parsing, so that the component types named in the JSON are known.
  RegisterHudTextTemplateType();
  const char* json = R"({"root": {"name": "Hud", "components": [{"type": "RectTransform"}], "children": [
    {"name": "Big", "id": "big", "components": [{"type": "RectTransform"}, {"type": "Text", "fields": {"fontSize": 40}}]},
    {"name": "Views", "components": [{"type": "RectTransform"},
      {"type": "EffectTextHudView", "fields": {"Prefabs": [{"ref": "Big"}], "CurveSwitch": false, "fontSize": 22,
                                               "fontStyle": "Bold", "applyGradient": true, "maxTextCount": 2}},
      {"type": "WorldPosHud", "fields": {"spacing": 4, "offsetCurve": {"keys": [{"time": 0, "value": 0},
                                                                                {"time": 1, "value": 10}]}}}]}]}})";
  auto t = engine::NodeTemplate::Parse(std::string(json), "hud");
  ASSERT_NE(t, nullptr);
  Node* root = engine::Instantiate(*t, canvas);
  ASSERT_NE(root, nullptr);
  auto* view = root->FindChild("Views")->GetComponent<EffectTextHudView>();
  ASSERT_NE(view, nullptr);
  EXPECT_FALSE(view->CurveSwitch);
  EXPECT_EQ(view->fontStyle, engine::FontStyle::Bold);
  // The view switches its templates off on waking. An inactive Big therefore shows that the
  // reference was resolved to the node of this instance, and before the view woke.
  EXPECT_FALSE(root->FindChild("Big")->activeSelf());
  view->AddDefault("x", kWhite, 1, {0, 0, 0}, root, kCentre, kCentre);
  ASSERT_EQ(view->live().size(), 1u);
  // The view's 22 wins over the 40 set on Big.
  EXPECT_EQ(view->live()[0]->label->fontSize, 22);
  // applyGradient came through the template too, and reaches labels that are copied from Big,
  // which has no gradient itself.
  EXPECT_NE(view->live()[0]->gameObj->GetComponent<TextGradientColor>(), nullptr);
  auto* world = root->FindChild("Views")->GetComponent<WorldPosHud>();
  ASSERT_NE(world, nullptr);
  EXPECT_EQ(world->spacing, 4);
  // The last key is the one at time 1, so the curve from the JSON has replaced the default with
  // its keys in order.
  EXPECT_EQ(world->offsetCurve.keys().back().value, 10);
}

// A few stacked entries as a player sees them: gold gradient numbers rising
// over a dark panel, the oldest highest and fading.
TEST_F(FloatingTest, StackedGradientEntriesGolden) {
  Node* panel = Rect("Panel", canvas, {320, 180});
  panel->AddComponent<ui::Image>()->color = {0.10f, 0.12f, 0.18f, 1};
  Node* holder = Rect("Damage", canvas, {10, 10});
  // 50 below the centre of a panel 180 high leaves 140 above the holder for the stack to rise
  // into.
  holder->GetComponent<ui::RectTransform>()->SetAnchoredPosition({0, -50});
  HUDText* hud = Wake<HUDText>(holder, [](HUDText& h) {
    h.fontSize = 26;
    h.fontStyle = engine::FontStyle::Bold;
    h.applyGradient = true;
    h.gradientTop = {1, 0.95f, 0.55f, 1};
    h.gradienBottom = {0.95f, 0.45f, 0.05f, 1};
    h.spacing = 2;
  });
  // A null text means the value is added as a number; otherwise the text is shown and the value is
  // ignored. The stays grow from entry to entry, so the oldest starts to move first.
  const struct {
    float value;
    const char* text;
    float stay;
  } entries[] = {{1280, nullptr, 0.1f}, {0, "暴击!", 0.4f}, {-356, nullptr, 0.8f}, {75, nullptr, 1.2f}};
  for (const auto& e : entries) {
    if (e.text) hud->Add(std::string(e.text), kWhite, e.stay);
    else hud->Add(e.value, e.value < 0 ? engine::ColorF{1, 0.4f, 0.4f, 1} : kWhite, e.stay);
    // The entries start at about 0, 0.35, 0.7 and 1.05 s. 1280 and 75 share a sign, and the 1.05 s
    // between them keeps them apart; -356 has the other sign.
    StepUntil(Now() + 0.35);  // more than a second from the first to the last: no merging
  }
  // At the picture the entries are about 2.05, 1.7, 1.35 and 1 s old. The first is long past its
  // stay of 0.1 s, while the last is still within its 1.2 s, so one image holds different phases.
  // Changing a stay or a step here changes the golden picture.
  StepUntil(Now() + 0.65);
  auto shot = RenderFrame();
  EXPECT_TRUE(rendertest::MatchesGolden(*shot, "hud_text_stacked_gradient"));
}

}  // namespace
