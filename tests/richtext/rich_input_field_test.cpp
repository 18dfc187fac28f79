// RichInputField: typed markup shows as what it stands for while the field's
// text stays the markup, and the caret moves over the markup's characters.
#include "ui/richtext/rich_input_field.h"

#include <gtest/gtest.h>

#include "engine/input.h"
#include "engine/ui/ui_geometry.h"
#include "richtext_fixture.h"

namespace {

using namespace engine;
using namespace engine::ui;
using richtext::RichInputField;
using richtext::RichText;

class RichInputTest : public richtexttest::RichTextTest {
 protected:
  // The field sits on the box and the label is its child. The label is assigned before the first
  // step, and the field is activated last, so each test starts with a field ready for input.
  RichInputTest() {
    Image* box = AddImage("Input", 0, 0, 400, 36, {0.95f, 0.95f, 0.95f, 1});
    label = AddRich("Text", "", 0, 0, 380, 30, 16, box->node());
    label->color = {0.1f, 0.1f, 0.1f, 1};
    label->alignment = TextAnchor::MiddleLeft;
    field = box->node()->AddComponent<RichInputField>();
    field->textComponent = label;
    player->Step(1);
    field->ActivateInputField();
  }
  // The caret's left edge in the label's space (the caret is a sibling of the label).
  float CaretLeft() {
    // A caret position set just before shows on the caret's node only after a step.
    player->Step(1);
    Node* caret = label->node()->parent()->FindChild("Caret");
    EXPECT_NE(caret, nullptr);
    RectTransform* rt = caret->GetComponent<RectTransform>();
    // The left edge goes from the caret's space to the world and back into the label's, where it
    // can be compared with the x of layout boxes.
    const Vec3 world = rt->localToWorld().MultiplyPoint3x4({rt->rect().x, 0, 0});
    return AffineInverse(label->rectTransform()->localToWorld()).MultiplyPoint3x4(world).x;
  }
  RichText* label;
  RichInputField* field;
};

TEST_F(RichInputTest, TypedEmoticonCodesShowAsEmoticonsWhileTheTextStaysMarkup) {
  field->Append("hi [6#1] ok");
  player->Step(1);
  EXPECT_EQ(field->text(), "hi [6#1] ok");
  EXPECT_EQ(label->text, "hi [6#1] ok");
  EXPECT_EQ(label->emoticonCount(), 1u) << "the code shows as the emoticon";
  ASSERT_EQ(label->richLayout().boxes.size(), 1u);
  // A copy, since the steps below may lay the label out again.
  const TextBoxPlace box = label->richLayout().boxes[0];
  // Caret stops over markup positions: before the tag, inside it, after it.
  struct Case {
    int position;
    float x;
    const char* where;
  };
  // The tag [6#1] takes characters 3 to 7 of the text, so 3 stands before it, 5 between "6" and
  // "#", and 8 behind its bracket.
  const Case cases[] = {
      {3, box.x0, "before the tag"},
      {5, box.x1, "inside the tag: after what it shows"},
      {8, box.x1, "after the tag"},
  };
  for (const Case& c : cases) {
    field->SetCaretPosition(c.position);
    EXPECT_NEAR(CaretLeft(), c.x, 0.5f) << c.where;
  }
  // Deleting the closing bracket leaves an unfinished tag, shown as typed.
  field->SetCaretPosition(8);
  // With the caret at 8, Backspace removes character 7, the bracket.
  field->ProcessKey(KeyCode::Backspace);
  player->Step(1);
  EXPECT_EQ(field->text(), "hi [6#1 ok");
  EXPECT_EQ(label->emoticonCount(), 0u);
  EXPECT_EQ(label->markup().display, "hi [6#1 ok");
}

TEST_F(RichInputTest, SelectingATagSelectsWhatItShows) {
  field->Append("ab[5#icon_gem]cd");
  player->Step(2);
  const TextBoxPlace gem = label->richLayout().boxes.at(0);
  field->SetCaretPosition(2);
  // The tag has 12 characters, so twelve steps with the selection held (true) move the caret from
  // 2 to 14, one markup character at a time, although a single picture is shown.
  for (int i = 0; i < 12; ++i) field->ProcessKey(KeyCode::RightArrow, true);
  EXPECT_EQ(field->selectionAnchorPosition(), 2);
  EXPECT_EQ(field->caretPosition(), 14);
  player->Step(1);
  Node* sel = label->node()->parent()->FindChild("Selection");
  ASSERT_NE(sel, nullptr);
  EXPECT_TRUE(sel->activeSelf());
  EXPECT_NEAR(sel->GetComponent<RectTransform>()->sizeDelta->x, gem.x1 - gem.x0, 0.5f);
  field->ProcessKey(KeyCode::Delete);
  EXPECT_EQ(field->text(), "abcd") << "the whole tag goes with its picture";
}

TEST_F(RichInputTest, APressOnATypedLinkPlacesTheCaretAndFollowsNothing) {
  field->Append("去 [7#商店;shop] 吧");
  std::string followed;
  label->linkClicked.Add([&](const std::string& payload, const std::string&) { followed = payload; });
  // The caret starts far from the link, so the 13 below can only come from the press.
  field->SetCaretPosition(0);
  player->Step(1);
  const engine::Rect link = label->GetLink(0)->rects.at(0);
  // One unit inside the right edge is still on the link, but nearest to the caret stop behind it.
  const Vec2 p = ScreenOf(label, {link.xMax() - 1, link.y + link.height / 2});
  Click(p.x, p.y);
  EXPECT_EQ(followed, "") << "a link being typed is not followed";
  // Positions count characters, not bytes: 去 and the space are 0 and 1, and the tag's eleven
  // characters are 2 to 12.
  EXPECT_EQ(field->caretPosition(), 13) << "the press put the caret after the link";
}

TEST_F(RichInputTest, APasswordFieldShowsNoMarkup) {
  field->contentType = InputField::ContentType::Password;
  field->Append("[6#1]");
  player->Step(1);
  // One asterisk for each of the five typed characters; a parsed tag would have given away what
  // was typed.
  EXPECT_EQ(label->text, "*****");
  EXPECT_FALSE(label->supportRichText);
  EXPECT_EQ(label->emoticonCount(), 0u);
}

}  // namespace

namespace {

TEST_F(RichInputTest, AFieldWithATypedEmoticonAsAPlayerSeesIt) {
  field->Append("一起去 [6#2] 吗? [5#icon_shield]");
  // Places the caret between 去 and the space, where the picture is expected to show it.
  field->SetCaretPosition(3);
  player->Step(2);
  auto shot = RenderFrame();
  EXPECT_TRUE(rendertest::MatchesGolden(*shot, "richtext_input_field"));
}

}  // namespace
