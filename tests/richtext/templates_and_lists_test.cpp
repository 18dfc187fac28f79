// Rich labels and fields from node templates, and inside the lists that copy
// their items from templates (a chat view of rich messages).
#include <gtest/gtest.h>

#include "engine/templates/node_template.h"
#include "engine/ui/scroll_rect.h"
#include "richtext_fixture.h"
#include "ui/chat_view.h"
#include "ui/node_copy.h"
#include "ui/richtext/rich_input_field.h"
#include "ui/richtext/richtext_lua.h"

namespace {

using namespace engine;
using namespace engine::ui;
using richtext::RichInputField;
using richtext::RichText;

class RichTemplates : public richtexttest::RichTextTest {
 protected:
  // Runs before each test body, so the JSON type names are registered by the time a template is
  // parsed.
  RichTemplates() { RegisterRichTextTemplateTypes(); }
};

// Follows one field through two builds: from JSON, then from a snapshot of the live nodes. Each
// value checked is written in the JSON, so a field lost on either path shows up.
TEST_F(RichTemplates, AFieldAndItsLabelComeFromATemplateWithTheirFields) {
  // The field sits on the root and refers to "#label", the id of a component on a child that comes
  // later in the text, so the reference can only be resolved across nodes.
  auto tmpl = NodeTemplate::Parse(R"({"root": {"name": "Field",
    "components": [{"type": "RectTransform", "fields": {"sizeDelta": [300, 36]}},
                   {"type": "Image"},
                   {"type": "RichInputField", "fields": {"textComponent": {"ref": "#label"}, "characterLimit": 40,
                                                         "text": "hi [5#icon_gem]"}}],
    "children": [{"name": "Text", "components": [
      {"type": "RectTransform", "fields": {"sizeDelta": [280, 30]}},
      {"type": "RichText", "id": "label", "fields": {"fontSize": 18, "linkColor": "#ffd060", "underlineLinks": false,
                                                    "maxMarkupBytes": 200, "alignment": "MiddleLeft"}}]}]}})",
                                  "field");
  ASSERT_NE(tmpl, nullptr);
  Node* root = Instantiate(*tmpl, canvasNode);
  ASSERT_NE(root, nullptr);
  auto* field = root->GetComponent<RichInputField>();
  ASSERT_NE(field, nullptr);
  RichText* label = field->richText();
  ASSERT_NE(label, nullptr) << "the reference finds the rich label as the field's Text";
  EXPECT_EQ(label->fontSize, 18);
  // The template gives six hex digits, and the missing alpha is expected to come out as ff.
  EXPECT_EQ(label->linkColor.ToRgba32(), (Rgba32{0xff, 0xd0, 0x60, 0xff}));
  EXPECT_FALSE(label->underlineLinks);
  EXPECT_EQ(label->maxMarkupBytes, 200);
  EXPECT_EQ(field->characterLimit, 40);
  // The template names no font, so one is set before the frames that lay the text out.
  label->font = uitest::TestFont();
  player->Step(2);
  EXPECT_EQ(field->text(), "hi [5#icon_gem]");
  // The markup holds a single sprite tag, hence one box; the plain "hi" adds none.
  EXPECT_EQ(label->richLayout().boxes.size(), 1u) << "the field shows the sprite";

  // Saved and built again (as lists copy their items): the same fields.
  auto copy = SnapshotTemplate(*root);
  // The snapshot is taken after the frames have run, so it is made from a field in use and not
  // from a fresh one.
  ASSERT_NE(copy, nullptr);
  Node* again = Instantiate(*copy, canvasNode);
  RichText* label2 = again->GetComponent<RichInputField>()->richText();
  ASSERT_NE(label2, nullptr);
  // Both values are read from the second label, which proves that the copied field refers to a
  // label and that the label's own settings came along.
  EXPECT_EQ(label2->maxMarkupBytes, 200);
  EXPECT_EQ(label2->linkColor.ToRgba32(), label->linkColor.ToRgba32());
}

// Three messages of different kinds go through one item template. The row heights then show
// whether a row was measured with its sprite or with text alone.
TEST_F(RichTemplates, AChatViewOfRichMessagesMeasuresThemWithTheirPictures) {
  Node* view = Rect("Chat", 0, 0, 300, 140);
  view->AddComponent<RectMask2D>();
  Node* content = Rect("Content", 0, 0, 300, 140, view);
  auto* scroll = view->AddComponent<ScrollRect>();
  scroll->content = content->GetComponent<RectTransform>();
  scroll->horizontal = false;
  // The bubble is the item that the chat copies. It starts 30 high, less than the 48 of the tall
  // sprite, so a row that reaches 48 must have been measured.
  Node* bubble = Rect("Bubble", 0, 0, 300, 30);
  RichText* label = AddRich("Label", "", 0, 0, 280, 20, 16, bubble);
  // Stretching ties the label's rectangle to the bubble's, so the label follows when a row gets
  // its own size.
  EnsureRectTransform(label->node())->Stretch();
  // The pattern itself is switched off so that it isn't drawn beside its copies.
  bubble->SetActive(false);
  auto* chat = view->AddComponent<ChatView>();
  chat->item = bubble;
  // The tag carries the sprite's numeric id followed by a width and height of 48, so the id is
  // looked up at run time instead of being written into the test.
  const std::string tall = "[4#" + std::to_string(SpriteId("icon_crown")) + ";48;48] 皇冠";
  chat->AddMessage("纯文字");
  chat->AddMessage(tall);
  chat->AddMessage("[7#商店;shop] 开门了");
  player->Step(2);
  ASSERT_EQ(content->childCount() >= 3, true);
  std::vector<RichText*> shown;
  for (size_t i = 0; i < content->childCount(); ++i) {
    Node* copy = content->GetChild(i);
    // Inactive children and the one named "Measure" aren't messages on show, so they are left out
    // before counting.
    if (!copy->activeSelf() || copy->name() == "Measure") continue;
    auto* t = copy->FindChild("Label")->GetComponent<RichText>();
    ASSERT_NE(t, nullptr) << "the copies' labels are rich labels";
    shown.push_back(t);
  }
  ASSERT_EQ(shown.size(), 3u);
  // A row's height belongs to the bubble, which is the parent of the label's node.
  auto heightOf = [](RichText* t) { return t->node()->parent()->GetComponent<RectTransform>()->size().y; };
  RichText* plain = nullptr;
  RichText* crown = nullptr;
  RichText* link = nullptr;
  // Sorts the rows by their text, not by child order: an exact match is the crown, a leading link
  // tag is the link, and what is left is plain. If one kind were absent its pointer would stay
  // null and the next assertion would stop the test.
  for (RichText* t : shown) (t->text == tall ? crown : t->text->find("[7#") == 0 ? link : plain) = t;
  ASSERT_TRUE(plain && crown && link);
  EXPECT_GE(heightOf(crown), 48) << "the tall sprite's line is measured with it";
  EXPECT_LT(heightOf(plain), 40);
  EXPECT_EQ(crown->richLayout().boxes.size(), 1u);
  EXPECT_EQ(link->linkCount(), 1);
  EXPECT_EQ(link->GetLink(0)->payload, "shop");
}

}  // namespace
