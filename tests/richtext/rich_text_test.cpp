// RichText on a headless screen: layout of text with sprites and emoticons,
// emoticons animating on the game clock, link clicks from injected pointer
// input, bad markup, and how a chat line looks.
#include "ui/richtext/rich_text.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "atlas/c_atlas_mng.h"
#include "engine/ui/selectable.h"
#include "richtext_fixture.h"

namespace {

using namespace engine;
using namespace engine::ui;
using richtext::RichText;
using richtext::RichTextLayer;
using richtexttest::RichTextTest;

// The layer holding sprite `id`'s quad, and that quad.
const RichTextLayer::Quad* QuadOf(RichText* t, int32_t sprite, RichTextLayer** layerOut = nullptr) {
  // Returns the first match in layer order, or null, and writes layerOut only on a match. The
  // pointer refers to an element of the layer's list, so a caller that steps on should copy the
  // quad first.
  for (RichTextLayer* layer : t->Layers())
    for (const RichTextLayer::Quad& q : layer->quads())
      if (q.sprite == sprite) {
        if (layerOut) *layerOut = layer;
        return &q;
      }
  return nullptr;
}

TEST_F(RichTextTest, MixedChineseAndLatinTextMakesRoomForSpritesAndEmoticonsInline) {
  RichText* t = AddRich("Line", "勇者 hero [5#icon_star] 拿到[6#1]ok", 0, 0, 460, 40);
  player->Step(2);  // the atlas page arrives a frame after it is asked for
  const TextLayoutResult& l = t->richLayout();
  ASSERT_EQ(l.boxes.size(), 2u);
  ASSERT_EQ(l.lineCount, 1);
  const TextBoxPlace& star = l.boxes[0];
  const TextBoxPlace& emo = l.boxes[1];
  EXPECT_EQ(star.x1 - star.x0, 20) << "the star at its natural size";
  EXPECT_EQ(emo.x1 - emo.x0, 20) << "the emoticon at its table's size";
  // Each box stands where the pen is: after the characters before it, and the
  // characters after it start where it ends.
  auto stopAt = [&](const std::string& markup) {
    const size_t byte = t->text->find(markup);
    for (const TextCaretStop& s : l.stops)
      if (t->markup().SourceOf(s.byteIndex, t->text->size()) == byte) return s;
    // ADD_FAILURE does not end the test, so a stop must still be returned.
    ADD_FAILURE() << "no caret stop for " << markup;
    return TextCaretStop{};
  };
  const TextCaretStop space = stopAt(" [5#");
  // The pen after the space is the space's x plus its advance, and the box must start exactly
  // there.
  EXPECT_EQ(star.x0, space.x + space.advance);
  EXPECT_EQ(stopAt(" 拿").x, star.x1);
  EXPECT_EQ(stopAt("ok").x, emo.x1);
  EXPECT_LT(stopAt("hero").x, star.x0);
  // Glyphs and boxes never overlap and run left to right.
  float right = -1e9f;
  std::vector<std::pair<float, float>> spans;
  for (const TextGlyph& g : l.glyphs) spans.push_back({g.x0, g.x1});
  for (const TextBoxPlace& b : l.boxes) spans.push_back({b.x0, b.x1});
  // Glyphs and boxes come from separate lists, so they are merged by left edge before neighbours
  // are compared.
  std::sort(spans.begin(), spans.end());
  for (auto [x0, x1] : spans) {
    // One unit of slack, since a glyph's drawn edges may reach slightly past its advance.
    EXPECT_GE(x0, right - 1) << "overlap at " << x0;
    right = x1;
  }
  // Boxes sit in the middle of the line, and the layers draw them there.
  const TextLineBox& line = l.lines[0];
  EXPECT_NEAR((star.y0 + star.y1) / 2, (line.top + line.bottom) / 2, 1);
  // Emoticon 1 starts on the same sprite, so two quads carry this id. The position checks below
  // hold only for the one in the first box.
  const RichTextLayer::Quad* q = QuadOf(t, SpriteId("icon_star"));
  ASSERT_NE(q, nullptr) << "the star and the twinkle's first frame are both the star";
  EXPECT_EQ(q->x0, star.x0);
  EXPECT_EQ(q->y1, star.y1);
}

TEST_F(RichTextTest, ATallSpriteRaisesItsLineAndWrapsAsOneUnit) {
  RichText* t = AddRich("Narrow", "第一行文字[4#" + std::to_string(SpriteId("icon_crown")) + ";48;40]尾", 0, 0, 100, 120);
  t->verticalOverflow = VerticalWrapMode::Overflow;
  player->Step(1);
  const TextLayoutResult& l = t->richLayout();
  ASSERT_EQ(l.boxes.size(), 1u);
  const TextBoxPlace& crown = l.boxes[0];
  EXPECT_EQ(crown.line, 1) << "five characters fill the 100-pixel line; the sprite wraps";
  // A wrapped sprite starts at the label's left edge, just as a wrapped word would.
  EXPECT_EQ(crown.x0, t->rectTransform()->rect().x);
  EXPECT_EQ(crown.y1 - crown.y0, 40);
  const TextLineBox& second = l.lines[1];
  EXPECT_GE(second.top - second.bottom, 40) << "the line is as high as its tallest sprite";
  // Only the sprite's own line grows; the line above keeps its text height.
  EXPECT_LE(l.lines[0].top - l.lines[0].bottom, 30);
}

TEST_F(RichTextTest, PreferredSizesCountThePictures) {
  Text* plain = AddText("Plain", "ab cd", 0, 40, 300, 30);
  RichText* rich = AddRich("Rich", "ab[5#icon_star] cd", 0, 0, 300, 30);
  RichText* tall = AddRich("Tall", "ab[4#" + std::to_string(SpriteId("icon_star")) + ";20;48] cd", 0, -40, 300, 30);
  player->Step(1);
  // The texts differ by the star alone, so the widths differ by its natural 20.
  EXPECT_EQ(rich->preferredWidth(), plain->preferredWidth() + 20);
  EXPECT_EQ(rich->preferredHeight(), plain->preferredHeight()) << "a 20-pixel star fits the line";
  // The 48-high sprite is taller than the text, so it sets the height of the single line by
  // itself.
  EXPECT_EQ(tall->preferredHeight(), 48);
  // Asked again with nothing changed (layout groups ask every frame): the same.
  EXPECT_EQ(rich->preferredSize(), rich->preferredSize());
  // No step runs between the new text and the question, so the measured size may not wait for a
  // frame to be refreshed.
  rich->text = "ab cd";
  EXPECT_EQ(rich->preferredWidth(), plain->preferredWidth()) << "a new text is measured anew";
}

TEST_F(RichTextTest, AnEmoticonFrameChangeRebuildsOnlyItsQuads) {
  // Holds a static sprite, an emoticon and a link, so there are layers and glyphs that a frame
  // change must leave alone. No static star appears, so a star quad can only be the emoticon's.
  RichText* t = AddRich("Chat", "[5#icon_crown] 你好 [6#1] [7#链接;x]", 0, 0, 460, 40);
  player->Step(2);
  RichTextLayer* emoLayer = nullptr;
  RichTextLayer* crownLayer = nullptr;
  const int32_t star = SpriteId("icon_star"), gem = SpriteId("icon_gem");
  ASSERT_NE(QuadOf(t, star, &emoLayer), nullptr);
  ASSERT_NE(QuadOf(t, SpriteId("icon_crown"), &crownLayer), nullptr);
  ASSERT_NE(emoLayer, crownLayer) << "animated and static sprites are on layers of their own";
  EXPECT_TRUE(emoLayer->animated());
  // Copied, because the rebuild further down replaces the layer's quads.
  const RichTextLayer::Quad before = *QuadOf(t, star);
  // The counters are read after the label has settled, and the checks below compare against them
  // rather than against fixed numbers.
  const int labelBuilds = t->rebuildCount();
  std::vector<int> layerBuilds;
  for (RichTextLayer* layer : t->Layers()) layerBuilds.push_back(layer->rebuildCount());
  const int batchBuilds = canvas->batchRebuildCount();

  // Steady frames within the first frame's 0.1 s rebuild nothing at all.
  player->Step(3);
  EXPECT_EQ(canvas->batchRebuildCount(), batchBuilds);
  // The emoticon layer is expected to be the last of the layers, which is why back() is its count.
  EXPECT_EQ(emoLayer->rebuildCount(), layerBuilds.back());

  // Past 0.1 s of game time the gem shows, in the star's place.
  int frames = 0;
  while (!QuadOf(t, gem) && frames++ < 30) player->Step(1);
  ASSERT_NE(QuadOf(t, gem), nullptr) << "the second frame after 0.1 s";
  // The three steady steps above count towards the 0.1 s. Two steps of slack cover those taken
  // before counting began and rounding to whole frames; at 1/60 s a step, for instance, 0.1 s is
  // six steps.
  EXPECT_NEAR(static_cast<float>(frames + 3) * player->time().deltaTime, 0.1f, 2 * player->time().deltaTime);
  const RichTextLayer::Quad after = *QuadOf(t, gem);
  // Both frames are drawn in the box laid out for the emoticon, so a change of sprite moves
  // nothing and needs no new layout.
  EXPECT_EQ(after.x0, before.x0);
  EXPECT_EQ(after.y0, before.y0);
  EXPECT_EQ(t->rebuildCount(), labelBuilds) << "the glyphs are not rebuilt";
  const std::vector<RichTextLayer*> layers = t->Layers();
  for (size_t i = 0; i < layers.size(); ++i) {
    // Exactly one more: the emoticon layer was rebuilt for the change and not again while waiting
    // for it.
    if (layers[i] == emoLayer) EXPECT_EQ(layers[i]->rebuildCount(), layerBuilds[i] + 1);
    else EXPECT_EQ(layers[i]->rebuildCount(), layerBuilds[i]) << "layer " << i << " is untouched";
  }
  // A paused game clock holds the frame.
  player->time().timeScale = 0;
  const int held = emoLayer->rebuildCount();
  // Sixty steps are more than the first change took with the clock running, so a clock that still
  // ran would show.
  player->Step(60);
  EXPECT_EQ(emoLayer->rebuildCount(), held);
}

TEST_F(RichTextTest, ClickingALinkReportsItsPayloadToTheScriptSlotAndListeners) {
  // A button under the label: clicks beside the links reach it.
  Image* back = AddImage("Back", 0, 0, 460, 60, {0.2f, 0.2f, 0.3f, 1});
  auto* button = back->node()->AddComponent<Button>();
  int buttonClicks = 0;
  button->onClick.Add([&] { ++buttonClicks; });
  // The label is a child of the button's node and lies over it, so it is asked first about a click
  // and must let go of those it does not use.
  RichText* t = AddRich("Line", "去 [7#商店;shop:1] 或 [7#Bag;bag] 吧", 0, 0, 440, 40, 16, back->node());
  std::vector<std::string> heard;
  // Both receivers write to one list, so the comparison below also fixes their order: the script
  // slot first, then the listeners.
  t->onLinkClick = [&](std::string payload, std::string text) { heard.push_back("script " + payload + " " + text); };
  t->linkClicked.Add([&](const std::string& payload, const std::string&) { heard.push_back("c++ " + payload); });
  player->Step(1);
  ASSERT_EQ(t->linkCount(), 2);
  const RichText::Link* shop = t->GetLink(0);
  // A link has one rectangle for each line it covers, here a single line.
  ASSERT_EQ(shop->rects.size(), 1u);
  const engine::Rect r = shop->rects[0];
  const Vec2 middle = ScreenOf(t, {r.x + r.width / 2, r.y + r.height / 2});
  Click(middle.x, middle.y);
  EXPECT_EQ(heard, (std::vector<std::string>{"script shop:1 商店", "c++ shop:1"}));
  EXPECT_EQ(buttonClicks, 0) << "the link takes its click";

  heard.clear();
  const engine::Rect bag = t->GetLink(1)->rects[0];
  // Close to the right and lower edges, to show that the whole rectangle takes clicks and not just
  // the glyphs in its middle.
  const Vec2 bagEnd = ScreenOf(t, {bag.xMax() - 1, bag.y + 2});
  Click(bagEnd.x, bagEnd.y);
  EXPECT_EQ(heard, (std::vector<std::string>{"script bag Bag", "c++ bag"}));

  // Beside the links: on plain text of the label, and on its empty right part.
  heard.clear();
  // Both points keep the first link's height, so only x decides that they miss.
  for (Vec2 local : {Vec2{t->rectTransform()->rect().x + 4, r.y + r.height / 2}, Vec2{200, r.y + r.height / 2}}) {
    const Vec2 p = ScreenOf(t, local);
    Click(p.x, p.y);
  }
  // The message is evaluated only when the check fails, that is when the list has an entry, so
  // front() is never called on an empty list.
  EXPECT_TRUE(heard.empty()) << heard.front();
  EXPECT_EQ(buttonClicks, 2) << "clicks outside the links pass to what lies beneath";
}

TEST_F(RichTextTest, LinksWrappedOverTwoLinesAreHitOnBoth) {
  RichText* t = AddRich("Wrap", "前面的文字[7#很长很长的链接文字;long]", 0, 0, 120, 80);
  t->verticalOverflow = VerticalWrapMode::Overflow;
  std::string got;
  // The separator makes the number of reports visible as well as their content.
  t->linkClicked.Add([&](const std::string& payload, const std::string&) { got += payload + ";"; });
  player->Step(1);
  const RichText::Link* link = t->GetLink(0);
  ASSERT_EQ(link->rects.size(), 2u);
  for (const engine::Rect& r : link->rects) {
    const Vec2 p = ScreenOf(t, {r.x + r.width / 2, r.y + r.height / 2});
    Click(p.x, p.y);
  }
  // Either half of the link reports the full payload, once for each click.
  EXPECT_EQ(got, "long;long;");
  // The underline runs under both lines, in the link's colour.
  int underlines = 0;
  for (RichTextLayer* layer : t->Layers())
    for (const RichTextLayer::Quad& q : layer->quads())
      if (q.sprite == 0) {
        ++underlines;
        EXPECT_EQ(q.color, t->linkColor.ToRgba32());
      }
  EXPECT_EQ(underlines, 2);
}

TEST_F(RichTextTest, BadMarkupIsShownAsTextAndWarnedOnce) {
  struct Case {
    const char* markup;
    const char* warning;  // part of the warning, or null for none
  };
  const Case cases[] = {
      {"[5#no_such_sprite]", "[5#no_such_sprite]"},
      {"[6#42]", "[6#42]"},
      {"[4#9999]", "[4#9999]"},
      {"[3#x]", "[3#x]"},
      {"[7#unclosed", nullptr},
      {"[6#1;", nullptr},
  };
  // One label goes through the cases in turn, so each text also has to replace what the one before
  // it left.
  RichText* t = AddRich("Bad", "", 0, 0, 460, 40);
  for (const Case& c : cases) {
    t->text = c.markup;
    player->Step(1);
    EXPECT_EQ(t->richLayout().boxes.size(), 0u) << c.markup;
    EXPECT_EQ(t->markup().display, c.markup) << "shown as typed";
    std::string shown;
    // The cast to char is enough because the cases are plain ASCII, and they have no spaces, so
    // each byte has its own glyph.
    for (const TextGlyph& g : t->richLayout().glyphs) shown += static_cast<char>(g.ch);
    EXPECT_EQ(shown, c.markup);
    if (c.warning) EXPECT_TRUE(log.Contains(c.warning)) << c.markup;
  }
  // Shown again (a chat view refills its copies): no second warning.
  const size_t lines = log.lines.size();
  for (const Case& c : cases) {
    // The added space makes it a new text that is parsed again, while the bad tag inside stays the
    // same. A warning remembered by whole text instead of by tag would be logged a second time
    // here.
    t->text = std::string(c.markup) + " ";
    player->Step(1);
  }
  EXPECT_EQ(log.lines.size(), lines) << log.All();
}

TEST_F(RichTextTest, WithRichTextOffTheMarkupIsShownAsTyped) {
  RichText* t = AddRich("Off", "[5#icon_star]<b>[7#a;b]</b>", 0, 0, 460, 40);
  t->supportRichText = false;
  player->Step(1);
  EXPECT_EQ(t->markup().display, t->text);
  EXPECT_TRUE(t->richLayout().boxes.empty());
  EXPECT_EQ(t->linkCount(), 0);
  // Bytes and glyphs can be compared because the text is ASCII without spaces.
  EXPECT_EQ(t->richLayout().glyphs.size(), t->text->size()) << "every character drawn, tags included";
  for (RichTextLayer* layer : t->Layers()) EXPECT_TRUE(layer->quads().empty());
}

TEST_F(RichTextTest, MarkupBeyondTheBoundIsCutOnACharacter) {
  RichText* t = AddRich("Long", "", 0, 0, 460, 40);
  t->maxMarkupBytes = 10;
  // "ab" takes bytes 0 and 1, 中 2 to 4, 文 5 to 7 and 字 8 to 10. Cutting at 10 would split 字, so
  // the cut moves back to 8, and the emoticon tag behind it is dropped too.
  t->text = "ab中文字[6#1]";  // the bound falls inside 字
  player->Step(1);
  EXPECT_EQ(t->markup().display, "ab中文");
  EXPECT_TRUE(log.Contains("cut to 8")) << log.All();
}

TEST_F(RichTextTest, ACopiedLabelAdoptsItsLayersAndTheAtlasesAreGivenBack) {
  const std::string line = "[5#icon_gem] 宝石";
  RichText* t = AddRich("Original", line, 0, 0, 200, 30);
  player->Step(2);
  const int32_t gem = SpriteId("icon_gem");
  CAtlasMng* mng = CAtlasMng::instance();
  // One label shows the gem, so its atlas has one reference.
  EXPECT_EQ(mng->GetAtlasRefBySpriteID(gem), 1);
  Node* copy = Node::Create("Copy", canvasNode);
  EnsureRectTransform(copy)->sizeDelta = {200, 30};
  // The layer nodes are created by hand with the original's names and order, and before the
  // component is added, so the new label finds them already there.
  for (size_t i = 0; i < t->node()->childCount(); ++i) {
    Node* layer = Node::Create(t->node()->GetChild(i)->name(), copy);  // what a template copy brings
    EnsureRectTransform(layer);
  }
  auto* other = copy->AddComponent<RichText>();
  other->font = uitest::TestFont();
  other->text = line;
  player->Step(2);
  EXPECT_EQ(copy->childCount(), t->node()->childCount()) << "no second set of layers";
  EXPECT_NE(QuadOf(other, gem), nullptr);
  // Each label holds its own reference, even though both show the same sprite.
  EXPECT_EQ(mng->GetAtlasRefBySpriteID(gem), 2);
  other->text = "纯文字";
  player->Step(1);
  EXPECT_EQ(mng->GetAtlasRefBySpriteID(gem), 1) << "a text without sprites gives its atlas back";
  // The reference is checked after a further step, once the destroyed label has let go of it.
  t->node()->Destroy();
  player->Step(1);
  EXPECT_EQ(mng->GetAtlasRefBySpriteID(gem), 0);
}

TEST_F(RichTextTest, AChatLineAsAPlayerSeesIt) {
  Image* bubble = AddImage("Bubble", 0, 0, 460, 64, {0.16f, 0.18f, 0.27f, 0.95f});
  RichText* t = AddRich("Line",
                        "[2#255210120]勇者阿明[0#]: 看我新拿到的 [5#icon_crown] 还有 [6#1] 快去 "
                        "[7#商店看看;shop:crown] 吧! <b>Go</b>",
                        0, 0, 440, 52, 16, bubble->node());
  t->alignment = TextAnchor::MiddleLeft;
  // Two steps let the atlas page arrive and stay within the emoticon's first 0.1 s, so the picture
  // shows its first frame on each run.
  player->Step(2);
  auto shot = RenderFrame();
  EXPECT_TRUE(rendertest::MatchesGolden(*shot, "richtext_chat_line"));
}

}  // namespace
