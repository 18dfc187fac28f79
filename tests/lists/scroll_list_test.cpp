// ScrollList: layout, recycling and virtualisation under injected drags.
#include "ui/scroll_list.h"

#include <gtest/gtest.h>

#include <set>

#include "list_fixture.h"

using namespace engine;
using namespace engine::ui;
using liststest::ScrollListTest;

namespace {

// The 400 x 600 bag of 100 x 100 cells, four to a row.
class BagTest : public ScrollListTest {
 protected:
  // The count comes last, when the cells per line and the template are already known.
  BagTest() {
    list->maxPerLine = 4;
    list->SetItem(MakeTemplate(100, 100));
    list->SetChildCount(50);
  }
  // Reads the indices from the names of the active copies. A set hides duplicates, so two copies
  // showing one index would go unnoticed here; tests that care also compare a count.
  std::set<int> shown() const {
    std::set<int> s;
    for (const auto& c : list->items)
      if (c.Get()->activeSelf()) s.insert(std::stoi(c.Get()->name()));
    return s;
  }
  // Half open: Range(8, 36) holds 8 to 35.
  static std::set<int> Range(int from, int to) {
    std::set<int> s;
    for (int i = from; i < to; ++i) s.insert(i);
    return s;
  }
};

TEST_F(BagTest, BuildsOneViewportOfCopiesPlusALine) {
  // This counts lines, not cells: ceil(600 / 100) + 1 = 7, the extra one covering a line cut at
  // the edge. Seven lines of four make 28 copies, and 50 items need 13 rows, hence 1300 pixels.
  EXPECT_EQ(list->totalCount, 7);
  EXPECT_EQ(list->items.size(), 28u);
  EXPECT_EQ(content->size(), (Vec2{400, 1300}));
  EXPECT_EQ(shown(), Range(0, 28));
  ExpectCopiesNamedAfterTheirData();
  // Copy 5 sits in row 1, column 1.
  EXPECT_EQ(list->items[5].Get()->GetComponent<RectTransform>()->anchoredPosition(), (Vec2{100, -100}));
}

TEST_F(BagTest, ScrollingRecyclesOnlyTheCopiesThatLeaveTheRange) {
  // Drops the renders of the first build, so that only those caused by the scroll are counted.
  renderLog.clear();
  content->SetAnchoredPosition({0, 250});
  player->Step(1);
  EXPECT_EQ(list->scrollLineIndex, 2);
  EXPECT_EQ(shown(), Range(8, 36));
  // Eight entries here and eight different indices below together prove that none was rendered
  // twice.
  EXPECT_EQ(renderLog.size(), 8u);
  EXPECT_EQ(std::set<int>(renderLog.begin(), renderLog.end()), Range(28, 36)) << "copies that showed 0..7 take 28..35; 8..27 keep their content";
  ExpectCopiesNamedAfterTheirData();
  // A copy that took index 29 sits where 29 belongs: row 7, column 1.
  for (const auto& c : list->items)
    if (c.Get()->name() == "29")
      EXPECT_EQ(c.Get()->GetComponent<RectTransform>()->anchoredPosition(), (Vec2{100, -700}));
}

TEST_F(BagTest, ChangingTheCountKeepsEveryCopyAndHidesTheSurplus) {
  // The nodes themselves are remembered, since equal counts alone would not show that copies had
  // been destroyed and made anew.
  std::vector<Node*> before;
  for (const auto& c : list->items) before.push_back(c.Get());
  // Active copies are the smaller of the count and 28. The height follows the rows, rounded up: 10
  // items need 3 rows, 300 pixels. A negative count behaves as 0.
  const struct {
    int count;
    int active;
    float contentHeight;
  } cases[] = {{10, 10, 300}, {0, 0, 0}, {-5, 0, 0}, {50, 28, 1300}, {1000, 28, 25000}};
  for (const auto& c : cases) {
    list->SetChildCount(c.count);
    player->Step(1);
    EXPECT_EQ(activeCopies(), c.active) << c.count;
    EXPECT_EQ(content->size().y, c.contentHeight) << c.count;
    EXPECT_EQ(list->items.size(), 28u) << "copies are never destroyed or added beyond the viewport";
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(list->items[i].Get(), before[i]);
  }
}

TEST_F(BagTest, ACountChangedWhileScrolledKeepsTheContentInRange) {
  // 700 is the furthest scroll for 50 items: 1300 - 600.
  content->SetAnchoredPosition({0, 700});
  player->Step(1);
  list->SetChildCount(20);  // five rows: 500 pixels, shorter than the view
  player->Step(1);
  list->SetChildCount(40);  // ten rows; the content was left at 700 > 1000 - 600
  EXPECT_FLOAT_EQ(contentY(), 400);
  EXPECT_EQ(list->scrollLineIndex, 4);
  ExpectCopiesNamedAfterTheirData();
}

TEST_F(BagTest, PullingPastTheTopStaysOnTheFirstLine) {
  // Content moves up as the list scrolls, so a negative y is a pull past the top. Rounding -0.8
  // lines down would give line -1, and the index must stay at 0.
  content->SetAnchoredPosition({0, -80});
  player->Step(1);
  EXPECT_EQ(list->GetCurLineIndex(), 0);
  EXPECT_EQ(shown(), Range(0, 28));
}

TEST_F(BagTest, BackBottomShowsTheLastLines) {
  list->BackBottom();
  EXPECT_FLOAT_EQ(contentY(), 700);
  EXPECT_EQ(shown(), Range(28, 50)) << "rows 7 to 12 fill the 600 pixels";
  list->BackTop();
  EXPECT_EQ(shown(), Range(0, 28));
}

TEST_F(BagTest, SettersThatDoNotRebuild) {
  const int before = renders;
  list->SetViewPort(list->viewPort);
  EXPECT_EQ(renders, before) << "the same viewport does not rebuild";
  // Changing the arrangement only stores it: nothing is rendered and the line count stays at 7
  // until ReBuild.
  list->SetArrangement(static_cast<int>(ScrollList::Arrangement::Horizontal));
  EXPECT_EQ(renders, before);
  EXPECT_EQ(list->totalCount, 7);
  list->ReBuild();
  EXPECT_EQ(list->totalCount, 5) << "ceil(400 / 100) + 1 columns once rebuilt";
  // Four cells to a column fill 400 of the 600 pixels in height, while 13 columns need 1300 in
  // width against 400.
  EXPECT_TRUE(list->HScrollingNeeded());
  EXPECT_FALSE(list->VScrollingNeeded());
}

TEST_F(BagTest, AddAndRemoveGateOnTheIndex) {
  // The cases run in order and each starts from the count the last one left. An add is refused for
  // a negative index. A remove needs an index below the current count: with 51 items, 51 is
  // refused and 50, the last one, is taken.
  const struct {
    bool add;
    int index;
    int count;
  } cases[] = {{true, -1, 50}, {true, 0, 51}, {false, 51, 51}, {false, -1, 51}, {false, 50, 50}, {false, 0, 49}};
  for (const auto& c : cases) {
    c.add ? list->AddChild(c.index) : list->RemoveChild(c.index);
    EXPECT_EQ(list->childCount, c.count) << (c.add ? "add " : "remove ") << c.index;
  }
}

class WideListTest : public ScrollListTest {
 protected:
  WideListTest() : ScrollListTest(500, 300) {}
};

TEST_F(WideListTest, StartPositionAcrossTheLines) {
  struct Case {
    ScrollList::Arrangement arrangement;
    int align;
    Vec2 start;
  };
  // W = 500, H = 300; three items of 100 x 50 a line, 10 pixels apart, margins 5.
  const Case cases[] = {
      {ScrollList::Arrangement::Vertical, 0, {5, -5}},
      {ScrollList::Arrangement::Vertical, 1, {90, -5}},
      {ScrollList::Arrangement::Vertical, 2, {500 - 5 - 320, -5}},
      {ScrollList::Arrangement::Horizontal, 0, {5, -5}},
      {ScrollList::Arrangement::Horizontal, 1, {5, -(150 - 85)}},
      {ScrollList::Arrangement::Horizontal, 2, {5, -(300 - 5 - 170)}},
  };
  list->maxPerLine = 3;
  list->columuSpace = list->rowSpace = 10;
  list->marginLeft = list->marginTop = list->marginRight = list->marginBottom = 5;
  list->SetItem(MakeTemplate(100, 50));
  for (const Case& c : cases) {
    list->arrangement = c.arrangement;
    // Both alignments are set each time, but only the one across the lines may count: a vertical
    // list keeps y at -5 whatever the vertical setting is.
    list->SetHorizontal(c.align);
    list->SetVerticle(c.align);
    list->ReBuild();
    EXPECT_EQ(list->startPos, c.start) << static_cast<int>(c.arrangement) << " " << c.align;
  }
}

// Ten thousand items dragged and flung from one end to the other: the list
// never holds more than the viewport's lines plus one, and every copy on
// screen shows the index it is named after.
class LongListTest : public ScrollListTest {
 protected:
  LongListTest() : ScrollListTest(200, 300) {}
};

TEST_F(LongListTest, TenThousandItemsStayVirtualisedThroughDragsAndFlings) {
  // Five 40 x 20 cells a row: 2,000 rows, 40,000 pixels to travel.
  list->maxPerLine = 5;
  list->SetItem(MakeTemplate(40, 20));
  list->SetChildCount(10000);
  scroll->decelerationRate = 0.6f;  // long flings keep the test short
  // 300 / 20 = 15 lines in view plus one, times five cells: 80 copies for 10,000 items.
  const size_t bound = static_cast<size_t>((300 / 20 + 1) * 5);
  float lastY = contentY();
  int frames = 0;
  // An ASSERT that fails in here leaves only the lambda, so the scrolling goes on and later frames
  // are still checked.
  auto check = [&] {
    ASSERT_LE(list->items.size(), bound);
    ASSERT_LE(static_cast<size_t>(activeCopies()), bound);
    ExpectCopiesNamedAfterTheirData();
  };
  const float end = 2000 * 20 - 300;
  // One pixel of slack spares the loop the last bit of easing, and the frame limit ends it should
  // the list get stuck.
  while (contentY() < end - 1 && frames < 4000) {
    Drag(0, 250, 2);  // fast: the release leaves it flinging
    for (int i = 0; i < 20; ++i) {
      player->Step(1);
      check();
    }
    // Dragging upwards and the fling after it must not lose ground from one round to the next.
    EXPECT_GE(contentY(), lastY);
    lastY = contentY();
    frames += 24;
  }
  EXPECT_GE(contentY(), end - 1) << "reached the bottom";
  // endIndex is exclusive and stops at the item count, although the copies could cover more lines.
  EXPECT_EQ(list->endIndex, 10000);
  player->Step(120);
  check();
  // And back to the top with slow drags only.
  for (int i = 0; i < 10 && contentY() > 0; ++i) Drag(0, -280, 30);
  // The drags only begin the way back; BackTop covers what remains.
  list->BackTop();
  check();
  EXPECT_EQ(list->startIndex, 0);
}

TEST_F(ScrollListTest, BadSetupIsLoggedAndLaysNothingOut) {
  rendertest::LogRecorder log;
  list->SetItem(nullptr);
  EXPECT_EQ(list->item.Get(), nullptr) << "no template is ignored";
  // A width of 0 leaves no usable cell size. The template is reported, and no copies are made even
  // with ten items.
  list->SetItem(MakeTemplate(0, 100));
  list->SetChildCount(10);
  EXPECT_TRUE(list->items.empty());
  EXPECT_TRUE(log.Contains("has no size")) << log.All();

  // A scroll view without content.
  Node* bare = Rect("Bare", 0, 0, 100, 100);
  bare->AddComponent<ScrollRect>();
  ScrollList* orphan = bare->AddComponent<ScrollList>();
  // Without content the list stays uninitialised, and the template and count given afterwards must
  // build nothing.
  EXPECT_FALSE(orphan->_inited);
  EXPECT_TRUE(log.Contains("ScrollRect Bare Has No Content, Please Check And Retry.")) << log.All();
  orphan->SetItem(MakeTemplate(10, 10));
  orphan->SetChildCount(5);
  EXPECT_TRUE(orphan->items.empty());
}

}  // namespace

namespace {

TEST_F(BagTest, BagGridMidScrollAsAPlayerSeesIt) {
  // Red steps by index modulo 5 and blue by index modulo 4. With four cells a row, blue stays the
  // same down a column while red shifts from row to row, so a copy in the wrong place shows in the
  // picture. Index 12 gets a red of 0.3 + 0.05 x 2 = 0.4.
  list->onItemRender = [](int index, Node* copy) {
    copy->GetComponentInChildren<Text>()->text = "#" + std::to_string(index);
    const float shade = 0.3f + 0.05f * static_cast<float>(index % 5);
    copy->GetComponent<Image>()->color = {shade, 0.4f, 0.65f - 0.04f * static_cast<float>(index % 4), 1};
  };
  list->columuSpace = list->rowSpace = 0;
  // Renders the visible copies again, since they were filled by the earlier callback.
  list->RefreshViewItem();
  // The offset is 625 - 300 + 30 = 355, so the view starts 55 pixels into row 3 and cuts rows at
  // both edges.
  content->SetAnchoredPosition({0, 1250 / 2.0f - 300 + 30});
  player->Step(1);
  auto shot = RenderFrame();
  EXPECT_TRUE(rendertest::MatchesGolden(*shot, "lists_bag_grid_mid_scroll"));
}

}  // namespace
