// TextListView: lines of wrapped text, each copy's Text label set to its
// line; the same with a label that is a Text subclass, in a TextListView and
// in a ChatView; template copies whose label reference is their own.
#include "ui/text_list_view.h"

#include <gtest/gtest.h>

#include <map>

#include "engine/templates/node_template.h"
#include "engine/ui/layout.h"
#include "engine/ui/scroll_rect.h"
#include "list_fixture.h"
#include "ui/chat_view.h"
#include "ui/list_view_lua.h"
#include "ui/node_copy.h"

using namespace engine;
using namespace engine::ui;

namespace {

// A label of another kind, as a rich-text label would be.
class FancyText : public Text {
 public:
  const char* TypeName() const override { return "FancyText"; }
};

class TextListTest : public liststest::ListScreenTest {
 protected:
  TextListTest() : ListScreenTest(260, 220) {
    RegisterListViewTemplateTypes();  // as the player does at start, so templates carry the item components
    scroll = AddScrollView("Log", 260, 220);
    content = scroll->content.Get();
    lines = scroll->node()->AddComponent<TextListView>();
    lines->spacing = 2;
    lines->item = MakeLine();
  }
  Node* MakeLine() {
    Image* row = AddImage("Line", 0, 0, 260, 20, {0.16f, 0.19f, 0.27f, 1});
    Text* label = AddText("Label", "", 0, 0, 250, 20, 14, row->node());
    RectTransform* labelRt = EnsureRectTransform(label->node());
    labelRt->Stretch();
    labelRt->sizeDelta = {-20, 0};  // an inset of 10 pixels on each side
    label->horizontalOverflow = HorizontalWrapMode::Wrap;
    label->alignment = TextAnchor::MiddleLeft;
    label->color = {0.92f, 0.9f, 0.8f, 1};
    row->node()->SetActive(false);
    return row->node();
  }
  static std::string Line(int i) {
    static const char* events[] = {"拾取 铁矿石 ×3", "阿青 加入了队伍", "你在北边的矿洞里找到了一只旧木箱，里面装着一把生锈的钥匙",
                                   "任务完成：修好铁匠的剑", "获得经验 120"};
    return "[" + std::to_string(i) + "] " + events[i % 5];
  }
  Text* LabelShowing(int index) {
    ListViewItem* item = lines->ShownItem(index);
    auto* text = item ? dynamic_cast<TextListViewItem*>(item) : nullptr;
    return text ? text->Text.Get() : nullptr;
  }
  ScrollRect* scroll;
  RectTransform* content;
  TextListView* lines;
};

TEST_F(TextListTest, LinesAreAddedMeasuredAndShownOnTheirLabels) {
  const struct {
    std::string text;
    int rows;  // of wrapped text at this width
  } cases[] = {{"获得经验 120", 1}, {Line(2) + Line(2), 3}, {"", 1}, {"拾取 铁矿石 ×3", 1}};
  float oneRow = 0;
  for (const auto& c : cases) {
    const int index = lines->AddLine(c.text);
    ASSERT_EQ(index, lines->Count() - 1);
    auto data = std::dynamic_pointer_cast<TextListViewData>(lines->DataAt(index));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->TextData, c.text);
    if (index == 0) oneRow = data->Height;
    if (c.rows > 1) EXPECT_GT(data->Height, oneRow * 2) << "a wrapped line is taller";
    else EXPECT_LE(data->Height, oneRow) << c.text;
  }
  for (int i = 0; i < 4; ++i) {
    ASSERT_NE(LabelShowing(i), nullptr) << i;
    EXPECT_EQ(LabelShowing(i)->text, cases[i].text);
    EXPECT_EQ(LabelShowing(i)->node()->parent(), lines->ShownItem(i)->node()) << "the copy's own label";
  }
  EXPECT_EQ(lines->item->FindChild("Label")->GetComponent<Text>()->text, "") << "the template stays untouched";
}

TEST_F(TextListTest, TenThousandLinesDraggedToTheEndKeepOnlyTheVisibleCopies) {
  std::map<ListViewItem*, int> filledFor;
  lines->onFillItem = [&](int index, ListViewItem* item) { filledFor[item] = index; };
  for (int i = 0; i < 10000; ++i) ASSERT_EQ(lines->AddLine(Line(i)), i);
  // Flings as fast as a thumb can throw them, slowing little, keep the test short.
  scroll->decelerationRate = 0.98f;
  const int mostVisible = liststest::MostItemsInView(*lines, 220);
  int frames = 0;
  const float end = lines->ContentHeight() - 220;
  while (content->anchoredPosition().y < end - 1 && frames < 3000) {
    liststest::InjectDrag(events, player.get(), {130, 20}, {0, 3000}, 6);
    for (int f = 0; f < 60; ++f, ++frames) {
      player->Step(1);
      ASSERT_LE(lines->shownCopies(), mostVisible);
      // Copies under the content, the one that measures new lines included.
      ASSERT_LE(static_cast<int>(content->node()->childCount()), mostVisible + 1);
      for (size_t c = 0; c < content->node()->childCount(); ++c) {
        auto* item = content->node()->GetChild(c)->GetComponent<TextListViewItem>();
        if (!item || !item->node()->activeSelf()) continue;
        const int i = item->Index();
        ASSERT_EQ(lines->ShownItem(i), item);
        ASSERT_EQ(filledFor[item], i);
        ASSERT_EQ(item->Text->text, Line(i));
        ASSERT_EQ(item->node()->name(), std::to_string(i));
      }
    }
  }
  EXPECT_GE(content->anchoredPosition().y, end - 1);
  EXPECT_NE(lines->ShownItem(9999), nullptr);
  EXPECT_LE(mostVisible, 12) << "a 220-pixel view shows about ten lines";
}

TEST_F(TextListTest, AnItemComponentInTheTemplateFindsItsOwnLabelInEachCopy) {
  // A row with a time stamp and a body; the item's Text is the body, which
  // is neither the first text nor named "Label".
  Image* row = AddImage("Entry", 0, 0, 260, 20, {0.16f, 0.19f, 0.27f, 1});
  AddText("Stamp", "12:00", -105, 0, 50, 20, 14, row->node());
  Text* body = AddText("Body", "", 25, 0, 200, 20, 14, row->node());
  body->horizontalOverflow = HorizontalWrapMode::Wrap;
  auto* item = row->node()->AddComponent<TextListViewItem>();
  item->Text = body;
  row->node()->SetActive(false);
  // The list copies a saved template; the reference must land on each copy's body.
  lines->item = row->node();
  const int shortLine = lines->AddLine("获得经验 120");
  const int longLine = lines->AddLine(Line(2));
  EXPECT_GT(lines->DataAt(longLine)->Height, lines->DataAt(shortLine)->Height + 10)
      << "measured on the 200-pixel body, where it wraps";
  for (int i : {shortLine, longLine}) {
    ASSERT_NE(LabelShowing(i), nullptr);
    EXPECT_EQ(LabelShowing(i)->node()->name(), "Body");
    EXPECT_EQ(LabelShowing(i)->node()->parent(), lines->ShownItem(i)->node());
    EXPECT_EQ(LabelShowing(i)->text, i == shortLine ? "获得经验 120" : Line(2));
    EXPECT_EQ(lines->ShownItem(i)->node()->FindChild("Stamp")->GetComponent<Text>()->text, "12:00");
  }
  EXPECT_EQ(body->text, "") << "the template stays untouched";
}

// A view saved as a node template and built again: the list's fields and its
// reference to the line template inside the view survive.
TEST_F(TextListTest, ALogSavedAsANodeTemplateWorksWhenBuiltAgain) {
  Node* line = MakeLine();
  line->SetParent(scroll->node());
  lines->item = line;
  lines->padding = 7;
  lines->spacing = 3;
  auto saved = SnapshotTemplate(*scroll->node());
  ASSERT_NE(saved, nullptr);
  Node* copy = Instantiate(*saved, canvasNode);
  ASSERT_NE(copy, nullptr);
  auto* rebuilt = copy->GetComponent<TextListView>();
  ASSERT_NE(rebuilt, nullptr);
  EXPECT_EQ(rebuilt->padding, 7);
  EXPECT_EQ(rebuilt->spacing, 3);
  ASSERT_NE(rebuilt->item.Get(), nullptr);
  EXPECT_EQ(rebuilt->item->parent(), copy) << "the copy's own line template";
  scroll->node()->SetActive(false);
  EXPECT_EQ(rebuilt->AddLine("获得经验 120"), 0);
  EXPECT_EQ(rebuilt->AddLine("拾取 铁矿石 ×3"), 1);
  EXPECT_EQ(rebuilt->ItemTop(1), rebuilt->DataAt(0)->Height + 3);
  ASSERT_NE(rebuilt->ShownItem(1), nullptr);
  EXPECT_EQ(rebuilt->ShownItem(1)->FindLabel()->text, "拾取 铁矿石 ×3");
}

TEST_F(TextListTest, ALayoutGroupOnTheItemIsUpdatedWhenItIsFilled) {
  Node* row = MakeLine();
  auto* group = row->AddComponent<HorizontalLayoutGroup>();
  group->padding = {12, 0, 0, 0};
  group->childControlWidth = true;
  group->childControlHeight = true;
  lines->item = row;
  lines->AddLine("获得经验 120");
  Text* label = LabelShowing(0);
  ASSERT_NE(label, nullptr);
  // Placed by the group at once, before any frame ran the canvas pass.
  RectTransform* rt = label->node()->GetComponent<RectTransform>();
  EXPECT_EQ(rt->anchorMin, (Vec2{0, 1})) << "the group took the label over";
  EXPECT_EQ(rt->anchoredPosition().x - rt->pivot->x * rt->sizeDelta->x, 12) << "at the group's left padding";
}

// A label that is a Text subclass is found and filled by both text lists.
TEST_F(TextListTest, ALabelOfATextSubclassIsFilled) {
  // The way a richer label reaches node templates, so that copies carry it.
  TemplateRegistry::Register<FancyText>("FancyText", Field("text", static_cast<Watched<std::string> FancyText::*>(&Text::text)));
  Node* row = Rect("Rich", 0, 0, 260, 20);
  Node* labelNode = Rect("Label", 0, 0, 260, 20, row);
  auto* fancy = labelNode->AddComponent<FancyText>();
  fancy->font = uitest::TestFont();
  fancy->fontSize = 14;
  row->SetActive(false);
  lines->item = row;
  lines->AddLine("阿青 加入了队伍");
  ASSERT_NE(LabelShowing(0), nullptr);
  EXPECT_NE(dynamic_cast<FancyText*>(LabelShowing(0)), nullptr);
  EXPECT_EQ(LabelShowing(0)->text, "阿青 加入了队伍");

  ScrollRect* chatView = AddScrollView("Chat", 260, 100);
  auto* chat = chatView->node()->AddComponent<ChatView>();
  chat->item = row;
  chat->AddMessage("铁匠老王：我去！");
  ListViewItem* message = chat->ShownItem(0);
  ASSERT_NE(message, nullptr);
  auto* shown = dynamic_cast<FancyText*>(message->FindLabel());
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->text, "铁匠老王：我去！");
}

TEST_F(TextListTest, AnEventLogAsAPlayerSeesIt) {
  for (int i = 0; i < 30; ++i) lines->AddLine(Line(i));
  lines->ScrollToIndex(21);
  auto shot = RenderFrame();
  EXPECT_TRUE(rendertest::MatchesGolden(*shot, "lists_text_list_view"));
}

}  // namespace
