// ListView, the list-view package's base list: items of their own heights,
// copies only for the items in view, inserts and removes while scrolled,
// bad input, and the colouring hooks.
#include "ui/list_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "engine/ui/scroll_rect.h"
#include "list_fixture.h"

using namespace engine;
using namespace engine::ui;

namespace {

// Records the colouring hooks the base list calls.
class HookedList : public ListView {
 public:
  std::vector<std::pair<char, int>> colourings;  // 'h', 's' or 'd' with the index

 protected:
  // The overrides only record the call and do not colour anything.
  void HighlightColoring(ListViewItem& item) override { colourings.emplace_back('h', item.Index()); }
  void SelectColoring(ListViewItem& item) override { colourings.emplace_back('s', item.Index()); }
  void DefaultColoring(ListViewItem& item) override { colourings.emplace_back('d', item.Index()); }
};

constexpr float kViewW = 200, kViewH = 300, kSpacing = 2;

class ListViewTest : public liststest::ListScreenTest {
 protected:
  // The fill callback notes the index each copy was last filled for, which
  // ExpectCopiesMatchTheView compares with the index the copy now claims.
  ListViewTest() : ListScreenTest(static_cast<int>(kViewW), static_cast<int>(kViewH)) {
    scroll = AddScrollView("List", kViewW, kViewH);
    content = scroll->content.Get();
    list = scroll->node()->AddComponent<HookedList>();
    list->spacing = kSpacing;
    list->item = MakeRow();
    list->onFillItem = [this](int index, ListViewItem* item) { filledFor[item] = index; };
  }
  Node* MakeRow() {
    Image* row = AddImage("Row", 0, 0, kViewW, 20, {0.3f, 0.36f, 0.5f, 1});
    AddText("Label", "", 0, 0, kViewW, 20, 14, row->node());
    row->node()->SetActive(false);
    return row->node();
  }
  // Items 0..n-1 with heights 10, 20, 30, 40, 10, ...
  static float HeightOf(int i) { return 10.0f * static_cast<float>(i % 4 + 1); }
  // Add returns the index of the new item, which is the count before the call.
  void AddItems(int n) {
    for (int i = 0; i < n; ++i) {
      const int expected = list->Count();
      ASSERT_EQ(list->Add(std::make_shared<ListViewData>(HeightOf(i))), expected);
    }
  }
  // The content moves up as the list scrolls towards its end, so this grows from 0.
  float Scroll() const { return content->anchoredPosition().y; }
  // Every active copy: named after its index, filled for it, placed at the
  // item's top with its height, overlapping the view; and the copies cover
  // the view without a gap.
  void ExpectCopiesMatchTheView() {
    std::map<int, RectTransform*> byIndex;
    for (size_t i = 0; i < content->node()->childCount(); ++i) {
      Node* copy = content->node()->GetChild(i);
      if (!copy->activeSelf()) continue;
      auto* item = copy->GetComponent<ListViewItem>();
      ASSERT_NE(item, nullptr) << copy->name();
      const int index = item->Index();
      ASSERT_EQ(copy->name(), std::to_string(index));
      ASSERT_EQ(filledFor[item], index) << "shown but filled for another index";
      RectTransform* rt = copy->GetComponent<RectTransform>();
      // Tops are measured downwards and the y axis points upwards, hence the minus sign.
      ASSERT_EQ(rt->anchoredPosition().y, -list->ItemTop(index)) << index;
      // A height that was changed in place to something below one pixel is laid out as one pixel.
      ASSERT_EQ(rt->sizeDelta->y, std::max(list->DataAt(index)->Height, 1.0f)) << index;
      ASSERT_LT(list->ItemTop(index), Scroll() + kViewH) << index << " is below the view";
      ASSERT_GT(list->ItemTop(index) + list->DataAt(index)->Height, Scroll()) << index << " is above the view";
      byIndex[index] = rt;
    }
    // The map merges copies with the same index, so this also fails when one item is shown twice.
    ASSERT_EQ(static_cast<int>(byIndex.size()), list->shownCopies());
    if (byIndex.empty()) return;
    // Indices 3 to 7 span 7 - 3 + 1 = 5, so five different entries leave no index out.
    ASSERT_EQ(byIndex.rbegin()->first - byIndex.begin()->first + 1, static_cast<int>(byIndex.size())) << "a gap";
    const int first = byIndex.begin()->first, last = byIndex.rbegin()->first;
    // The view's top edge may lie in the spacing above the first copy, so that much is allowed.
    // Scroll is negative while the list is pulled past its start, where the first item's top is
    // still 0.
    EXPECT_LE(list->ItemTop(first), std::max(Scroll(), 0.0f) + kSpacing);
    // The same allowance at the bottom; a list shorter than the view only has to be covered up to
    // its own height.
    EXPECT_GE(list->ItemTop(last) + list->DataAt(last)->Height + kSpacing,
              std::min(Scroll() + kViewH, list->ContentHeight()));
  }

  ScrollRect* scroll;
  RectTransform* content;
  HookedList* list;
  std::map<ListViewItem*, int> filledFor;
};

TEST_F(ListViewTest, VaryingHeightsAreStackedWithTheirSpacing) {
  AddItems(6);
  // Each top is the previous top plus that item's height plus 2: 0 + 10 + 2 = 12, 12 + 20 + 2 =
  // 34, 34 + 30 + 2 = 66.
  const float tops[] = {0, 12, 34, 66, 108, 120};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(list->ItemTop(i), tops[i]) << i;
  EXPECT_EQ(list->ContentHeight(), 120 + 20 + kSpacing) << "the last item is followed by its spacing too";
  EXPECT_EQ(content->sizeDelta->y, 142);
  EXPECT_EQ(list->shownCopies(), 6);
  ExpectCopiesMatchTheView();
  // Heights changed in place by the owner of the data count after Refresh;
  // one that is no longer a positive number is logged and counts as a pixel.
  rendertest::LogRecorder log;
  // All three cases change item 2, whose top stays at 34. The last one restores its height of 30
  // and with it the old top of 66 for item 3.
  const struct {
    float height;
    float nextTop;
    bool logged;
  } cases[] = {{50, 34 + 50 + kSpacing, false}, {-4, 34 + 1 + kSpacing, true}, {30, 66, false}};
  for (const auto& c : cases) {
    log.lines.clear();
    list->DataAt(2)->Height = c.height;
    // The list does not watch the data, so the new height counts only from here.
    list->Refresh();
    EXPECT_EQ(list->ItemTop(3), c.nextTop) << c.height;
    EXPECT_EQ(log.Contains("item 2 is now"), c.logged) << log.All();
    ExpectCopiesMatchTheView();
  }
}

TEST_F(ListViewTest, DraggedFromEndToEndItKeepsOnlyTheVisibleItemsAsCopies) {
  AddItems(10000);
  // Taken from the item heights themselves, so the bound below is the real maximum for this view
  // and not a guess.
  const int mostVisible = liststest::MostItemsInView(*list, kViewH);
  scroll->decelerationRate = 0.98f;  // long flings keep the test short
  int frames = 0;
  auto check = [&] {
    ExpectCopiesMatchTheView();
    ASSERT_LE(list->shownCopies(), mostVisible);
    // One copy more than can be visible is allowed, over the whole way through 10000 items and
    // back.
    ASSERT_LE(list->madeCopies(), mostVisible + 1) << "copies are reused, not made as the list scrolls";
  };
  // Repeats flings until done() holds, at most 60 times, so a list that stops moving fails the
  // checks below instead of hanging. An upward drag starts near the bottom edge and a downward one
  // near the top. Every frame after the release is checked.
  auto flingUntil = [&](float dy, auto done) {
    for (int flings = 0; !done() && flings < 60; ++flings) {
      liststest::InjectDrag(events, player.get(), {kViewW / 2, dy > 0 ? 10 : kViewH - 10}, {0, dy}, 6);
      for (int i = 0; i < 60; ++i, ++frames) {
        player->Step(1);
        // A fatal assertion leaves only the lambda it is in; this wrapper makes the fling loop
        // stop as well.
        ASSERT_NO_FATAL_FAILURE(check());
      }
    }
  };
  // The largest scroll position at rest: the content's height less one view.
  const float end = list->ContentHeight() - kViewH;
  flingUntil(3000, [&] { return Scroll() >= end - 1; });
  EXPECT_GE(Scroll(), end - 1) << "reached the end";
  EXPECT_NE(list->ShownItem(9999), nullptr);
  flingUntil(-3000, [&] { return Scroll() <= 1; });
  EXPECT_LE(Scroll(), 1) << "and back to the start";
  EXPECT_NE(list->ShownItem(0), nullptr);
}

TEST_F(ListViewTest, InsertsAndRemovesWhileScrolledKeepTheReadersPlace) {
  AddItems(200);
  // Puts item 100 exactly at the top of the view, the place the cases below count from.
  list->ScrollToIndex(100);
  player->Step(1);
  ASSERT_EQ(Scroll(), list->ItemTop(100));
  // The cases run on the same list, one after another. The insert at 10 moves the top item from
  // 100 to 101, and the removal of 0 brings it back to 100, so the last case does remove the item
  // at the top. An insert above adds 25 + 2 to the scroll, and removing item 0 takes away 10 + 2.
  const struct {
    const char* what;
    bool insert;
    int index;
    float scrollChange;  // of the view; the reader's item stays on screen
  } cases[] = {
      {"insert above the view", true, 10, 25 + kSpacing},
      {"insert in the view", true, 103, 0},
      {"insert below the view", true, 190, 0},
      {"remove above the view", false, 0, -(10 + kSpacing)},
      {"remove below the view", false, 150, 0},
      {"remove the item at the top", false, 100, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const float before = Scroll();
    // An item a few rows below the top stands for what the reader is looking at; which of the two
    // indices is shown depends on the earlier cases.
    const int readerIndex = list->ShownItem(104) ? 104 : 105;
    ListViewItem* reader = list->ShownItem(readerIndex);
    ASSERT_NE(reader, nullptr);
    const float readerOnScreen = list->ItemTop(readerIndex) - before;
    if (c.insert) {
      ASSERT_EQ(list->Insert(c.index, std::make_shared<ListViewData>(25)), c.index);
    } else {
      ASSERT_TRUE(list->Remove(c.index));
    }
    // Checked before the next frame: the scroll position has to be corrected within Insert or
    // Remove itself.
    EXPECT_EQ(Scroll() - before, c.scrollChange);
    player->Step(1);
    ExpectCopiesMatchTheView();
    // Only a change above the view moves the scroll position and shifts the reader's index, up by
    // one for an insert and down by one for a removal.
    if (c.scrollChange != 0) {
      // The reader's item moved by one index and sits where it sat.
      const int now = readerIndex + (c.insert ? 1 : -1);
      EXPECT_EQ(list->ItemTop(now) - Scroll(), readerOnScreen);
    }
  }
  EXPECT_EQ(list->Count(), 200 + 3 - 3);
}

TEST_F(ListViewTest, BadInputIsRefusedAndLogged) {
  rendertest::LogRecorder log;
  // The three items are 66 pixels high in a 300-pixel view, so all three would need a copy.
  list->maxCopies = 2;  // fewer than the view needs: that many are shown
  AddItems(3);
  EXPECT_EQ(list->shownCopies(), 2);
  EXPECT_TRUE(log.Contains("more than maxCopies (2)")) << log.All();
  list->maxCopies = 256;
  // The raised limit is applied by this Refresh, which brings in the third copy.
  list->Refresh();
  EXPECT_EQ(list->shownCopies(), 3);
  const struct {
    std::shared_ptr<ListViewData> data;
    int at;
    const char* logged;
  } cases[] = {
      {nullptr, 0, "without data"},
      {std::make_shared<ListViewData>(0), 0, "0 pixels high"},
      {std::make_shared<ListViewData>(-12), 1, "-12 pixels high"},
      {std::make_shared<ListViewData>(NAN), 2, "must be a positive number"},
      {std::make_shared<ListViewData>(INFINITY), 3, "must be a positive number"},
      {std::make_shared<ListViewData>(10), -1, "outside 0..3"},
      {std::make_shared<ListViewData>(10), 4, "outside 0..3"},
  };
  // The list holds three items, so an insert may go to 0 up to 3. The rows with bad data use
  // positions in that range, so it is the data that gets them refused. The last two rows have good
  // data at positions just outside.
  for (const auto& c : cases) {
    log.lines.clear();
    EXPECT_EQ(list->Insert(c.at, c.data), -1) << c.logged;
    EXPECT_TRUE(log.Contains(c.logged)) << log.All();
  }
  EXPECT_EQ(list->Count(), 3);
  // The refused inserts must leave no trace in the layout: still 60 pixels of items and three
  // spacings.
  EXPECT_EQ(list->ContentHeight(), 10 + 20 + 30 + 3 * kSpacing);
  EXPECT_FALSE(list->Remove(-1));
  // Unlike Insert, Remove has no use for the position just past the end.
  EXPECT_FALSE(list->Remove(3));
  // The limit equals the present count, so the very next Add is one too many.
  list->maxItems = 3;
  log.lines.clear();
  EXPECT_EQ(list->Add(std::make_shared<ListViewData>(10)), -1);
  EXPECT_TRUE(log.Contains("past maxItems (3)")) << log.All();
  player->Step(1);
  ExpectCopiesMatchTheView();
}

TEST_F(ListViewTest, WithoutATemplateItemsWaitForOne) {
  rendertest::LogRecorder log;
  list->item = nullptr;
  // Items are accepted and counted without a template; only the copies have to wait.
  AddItems(30);
  player->Step(2);
  EXPECT_EQ(list->shownCopies(), 0);
  EXPECT_EQ(list->Count(), 30);
  EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                          [](const auto& l) { return l.second.find("no item template") != std::string::npos; }),
            1)
      << "logged once, not per item: " << log.All();
  list->item = MakeRow();
  // Setting the template alone is followed by a Refresh here, so that the waiting items get their
  // copies.
  list->Refresh();
  player->Step(1);
  EXPECT_GT(list->shownCopies(), 5);
  ExpectCopiesMatchTheView();
  // A new template replaces the copies of the old one.
  Node* other = MakeRow();
  other->SetName("OtherRow");
  list->item = other;
  // No Refresh this time: scrolling has to notice the changed template and replace the copies.
  list->ScrollToIndex(0);
  player->Step(1);
  for (size_t i = 0; i < content->node()->childCount(); ++i)
    if (Node* copy = content->node()->GetChild(i); copy->activeSelf()) EXPECT_FALSE(copy->destroyPending());
  ExpectCopiesMatchTheView();
}

TEST_F(ListViewTest, PointersColourAndSelectItems) {
  AddItems(20);
  int selected = -1;
  list->onSelect = [&](int index) { selected = index; };
  player->Step(1);
  // Drops what was recorded while the items were first shown, leaving only the pointer's effects.
  list->colourings.clear();
  // Item 1 spans 12..32 from the top of the view; the screen's y is upward.
  const float x = kViewW / 2, y = kViewH - 20;
  MoveTo(x, y);
  Click(x, y);
  EXPECT_EQ(selected, 1);
  EXPECT_EQ(list->SelectedIndex(), 1);
  // 50 pixels below the top lies in item 2, which spans 34 to 64.
  MoveTo(x, kViewH - 50);  // onto item 2
  ASSERT_GE(list->colourings.size(), 3u);
  // While the pointer stays on item 1 the highlight wins over the selection. The 's' comes only
  // when the pointer leaves, just before item 2 is highlighted.
  const std::vector<std::pair<char, int>> expected = {{'h', 1}, {'h', 1}, {'s', 1}, {'h', 2}};
  std::vector<std::pair<char, int>> got(list->colourings.end() - 4, list->colourings.end());
  EXPECT_EQ(got, expected) << "hover highlights, leaving shows the selection";
  // Removing the selected item clears the selection; one above moves it.
  list->Select(5);
  // Item 5 becomes item 4, and the selection follows the item rather than the number.
  list->Remove(2);
  EXPECT_EQ(list->SelectedIndex(), 4);
  list->Remove(4);
  EXPECT_EQ(list->SelectedIndex(), -1);
}

}  // namespace
