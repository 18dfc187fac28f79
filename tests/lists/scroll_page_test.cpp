// ScrollPage stops, snapping and easing; ScrollRectNavigation centring.
#include "ui/scroll_page.h"

#include <gtest/gtest.h>

#include "engine/tween/tween.h"
#include "engine/ui/scroll_rect.h"
#include "ui/scroll_rect_navigation.h"
#include "list_fixture.h"

using namespace engine;
using namespace engine::ui;

namespace {

// Paging and navigation both work on the normalised scroll position, which runs from 0 to 1 over
// the distance the content can travel. The pager turns its entry counts into stops on that scale,
// picks the nearest one when a drag ends, reports the page, and eases there over the following
// steps. Navigation works out the position that centres a given child and goes there at once or by
// a tween. As both drive the same scroll view, the pager is disabled where navigation is tested on
// it.
TEST(ScrollPageStops, FromEntriesPerPage) {
  struct Case {
    int total, perPage;
    float pageIndex;
    std::vector<float> stops;
  };
  // Only full pages count: 11 entries at five a page still make two, and 4 make none, which leaves
  // the single stop 0. With n pages stop i is i / (n - 1), so 20 entries give four pages at 0,
  // 1/3, 2/3 and 1. The page index expected here is that of the last page, and it is 0 when there
  // is none.
  const Case cases[] = {{10, 5, 1, {0, 1}},      {11, 5, 1, {0, 1}},  {4, 5, 0, {0}},
                        {15, 5, 2, {0, 0.5f, 1}}, {0, 5, 0, {0}},      {20, 5, 3, {0, 1 / 3.0f, 2 / 3.0f, 1}}};
  for (const Case& c : cases) {
    // The page belongs to no node, so the stops must come from the two counts alone.
    ScrollPage page;
    page._totalItemCnt = c.total;
    page._perPageItemCnt = c.perPage;
    page.UpdateListPageValue();
    EXPECT_EQ(page._pageIndex, c.pageIndex) << c.total << "/" << c.perPage;
    EXPECT_EQ(page._listPageValue, c.stops) << c.total << "/" << c.perPage;
  }
}

// A 200 x 100 horizontal pager over three pages of content (600 wide).
class PagerTest : public uitest::UiTest {
 protected:
  PagerTest() {
    Image* view = AddImage("Pager", 0, 0, 200, 100, {0.15f, 0.15f, 0.2f, 1});
    view->node()->AddComponent<RectMask2D>();
    Node* c = Rect("Content", 0, 0, 600, 100, view->node());
    content = EnsureRectTransform(c);
    // Anchored and pivoted at its left edge, the content has x = 0 at the first page and moves to
    // -400 at the last, since 600 - 200 = 400 pixels can be scrolled.
    content->anchorMin = content->anchorMax = content->pivot = {0, 0.5f};
    content->SetAnchoredPosition({0, 0});
    const ColorF colours[] = {{0.85f, 0.35f, 0.3f, 1}, {0.35f, 0.75f, 0.4f, 1}, {0.3f, 0.5f, 0.9f, 1}};
    for (int i = 0; i < 3; ++i) {
      Image* p = AddImage("Page" + std::to_string(i), 200.0f * i + 100, 0, 180, 80, colours[i], c);
      RectTransform* rt = EnsureRectTransform(p->node());
      rt->anchorMin = rt->anchorMax = {0, 0.5f};
      // The position is set again because the anchors were just moved to the content's left edge;
      // page i is centred at 200i + 100 from there.
      rt->SetAnchoredPosition({200.0f * i + 100, 0});
      pages[i] = rt;
    }
    scroll = view->node()->AddComponent<ScrollRect>();
    scroll->content = content;
    scroll->vertical = false;
    // Without inertia, only the pager's easing moves the content after a release.
    scroll->inertia = false;
    pager = view->node()->AddComponent<ScrollPage>();
    // Three entries at one a page give the stops 0, 0.5 and 1, which are 200 pixels apart.
    pager->SetTotalItemCnt(3);
    pager->SetPerPageItemCount(1);
    pager->OnPageChange = [this](int p) { reported.push_back(p); };
    player->Step(1);
  }
  void DragBy(float dx) { liststest::InjectDrag(events, player.get(), {160, 90}, {dx, 0}, 10); }
  RectTransform* content;
  RectTransform* pages[3];
  ScrollRect* scroll;
  ScrollPage* pager;
  std::vector<int> reported;
};

TEST_F(PagerTest, ADragEndSnapsToTheNearestStopAndReportsIt) {
  ASSERT_EQ(pager->_listPageValue, (std::vector<float>{0, 0.5f, 1}));
  // Each drag starts from the stop the last one eased onto, and dx / 400 is the change in
  // position. From 0, -150 gives 0.375, nearest to 0.5, page 1. From there -90 gives 0.725, still
  // below the midpoint 0.75, so it falls back to page 1, while -130 gives 0.825 and goes on to
  // page 2.
  const struct {
    float dx;
    int page;
  } cases[] = {{-150, 1}, {-90, 1}, {-130, 2}, {400, 0}, {-60, 0}};
  for (const auto& c : cases) {
    reported.clear();
    DragBy(c.dx);
    EXPECT_EQ(pager->CurIndex(), c.page) << c.dx;
    // Exactly one report for each drag, even when it ends on the page it started from.
    EXPECT_EQ(reported, std::vector<int>{c.page}) << c.dx;
    player->Step(120);
    EXPECT_NEAR(scroll->horizontalNormalizedPosition(), pager->_listPageValue[static_cast<size_t>(c.page)], 0.01)
        << "eased onto the stop after " << c.dx;
  }
}

TEST_F(PagerTest, TiesGoToTheLowerPage) {
  // 0.25 is equally far from the stops 0 and 0.5, so the lower one must win.
  scroll->SetHorizontalNormalizedPosition(0.25f);
  pager->CalculateIndex();
  EXPECT_EQ(pager->CurIndex(), 0);
  scroll->SetHorizontalNormalizedPosition(0.5f);
  pager->CalculateIndex();
  EXPECT_EQ(pager->CurIndex(), 1);
}

TEST_F(PagerTest, ButtonsMoveOnePageAndClamp) {
  // The presses run in order without waiting for the easing, so the current page must change at
  // once. Steps past either end, and targets such as -4 and 9, stop at pages 0 and 2.
  const struct {
    std::function<void()> press;
    int page;
  } cases[] = {{[&] { pager->BtnRightGo(); }, 1}, {[&] { pager->BtnRightGo(); }, 2},
               {[&] { pager->BtnRightGo(); }, 2}, {[&] { pager->BtnLeftGo(); }, 1},
               {[&] { pager->MoveToIndex(-4); }, 0}, {[&] { pager->MoveToIndex(9); }, 2}};
  for (const auto& c : cases) {
    c.press();
    EXPECT_EQ(pager->CurIndex(), c.page);
  }
  player->Step(120);
  EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 1, 0.01);
  pager->ResetPage();
  EXPECT_EQ(scroll->horizontalNormalizedPosition(), 0) << "at once";
  EXPECT_EQ(reported.back(), 0);
  // Without entries per page the stops stay [0] and the last page count holds.
  pager->SetPerPageItemCount(0);
  EXPECT_EQ(pager->_listPageValue, std::vector<float>{0});
  // The reset put the page at 0, so ending on 2 shows that the target 3 was limited by the page
  // count kept from before.
  pager->MoveToIndex(3);
  EXPECT_EQ(pager->CurIndex(), 2);
}

TEST_F(PagerTest, PagerAsAPlayerSeesIt) {
  // 120 / 400 = 0.3, which is nearer to 0.5 than to 0, so the pager settles on page 1.
  DragBy(-120);
  player->Step(120);
  auto shot = RenderFrame();
  EXPECT_TRUE(rendertest::MatchesGolden(*shot, "lists_pager_page1"));
}

TEST_F(PagerTest, NavigationCentresAChildAtOnceAndByATween) {
  pager->SetEnabled(false);  // its easing would pull the view back to its stop
  auto* nav = scroll->node()->AddComponent<ScrollRectNavigation>();
  // Page 2 is centred at 500 in the content and the view's middle is at 100, so the offset is 400
  // of 400, position 1. For page 1 it is 200 of 400, position 0.5.
  nav->FocusOnItem(pages[2]);
  EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 1, 1e-4);
  nav->FocusOnItem(pages[1]);
  EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 0.5f, 1e-4);
  EXPECT_NEAR(content->anchoredPosition().x, -200, 0.01) << "page 1 centred in the view";
  nav->ScrollToItem(pages[0], 0.5f);
  auto first = nav->_moveTween;
  // Stops the first tween part of the way, so that the next call has to take over a movement still
  // running. If both went on, the first would keep pulling towards page 0.
  player->Step(10);
  nav->ScrollToItem(pages[2], 0.5f);
  EXPECT_NE(nav->_moveTween, first) << "the second call replaces the first tween";
  player->Step(60);
  EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 1, 1e-3);
  // The content is exactly as tall as the view, so there is no vertical travel.
  EXPECT_EQ(scroll->verticalNormalizedPosition(), nav->GetNewNormalizePosition(pages[2]).y)
      << "an axis with nothing to scroll keeps its position";
}

// A strip of ten cards in a 300 x 80 view; navigation brings one to the middle.
class NavigationStrip : public uitest::UiTest {
 protected:
  NavigationStrip() : UiTest(320, 120) {}
};

TEST_F(NavigationStrip, ACardCentredAsAPlayerSeesIt) {
  Image* view = AddImage("Strip", 0, 0, 300, 80, {0.12f, 0.13f, 0.19f, 1});
  view->node()->AddComponent<RectMask2D>();
  Node* c = Rect("Content", 0, 0, 700, 80, view->node());
  RectTransform* content = EnsureRectTransform(c);
  content->anchorMin = content->anchorMax = content->pivot = {0, 0.5f};
  content->SetAnchoredPosition({0, 0});
  RectTransform* cards[10];
  // Card i is centred at 70i + 35. Card index 6, labelled 7, is at 455, which needs an offset of
  // 455 - 150 = 305. That lies within the 700 - 300 = 400 pixels of travel, so the card can reach
  // the exact middle.
  for (int i = 0; i < 10; ++i) {
    const bool chosen = i == 6;
    Image* card = AddImage("Card" + std::to_string(i), 70.0f * i + 35, 0, 60, 60,
                                  chosen ? ColorF{0.95f, 0.7f, 0.25f, 1} : ColorF{0.3f, 0.38f, 0.58f, 1}, c);
    cards[i] = EnsureRectTransform(card->node());
    cards[i]->anchorMin = cards[i]->anchorMax = {0, 0.5f};
    cards[i]->SetAnchoredPosition({70.0f * i + 35, 0});
    Text* label = AddText("Label", std::to_string(i + 1), 0, 0, 60, 60, 22, card->node());
    label->alignment = TextAnchor::MiddleCenter;
  }
  auto* scroll = view->node()->AddComponent<ScrollRect>();
  scroll->content = content;
  scroll->vertical = false;
  auto* nav = view->node()->AddComponent<ScrollRectNavigation>();
  nav->ScrollToItem(cards[6], 0.4f);
  player->Step(40);
  Vec3 card[4], frame[4];
  // Corners 0 and 2 are diagonally opposite, so their average is the rectangle's centre; world
  // coordinates make the card and the view comparable although their parents differ.
  cards[6]->GetWorldCorners(card);
  view->rectTransform()->GetWorldCorners(frame);
  EXPECT_NEAR((card[0].x + card[2].x) / 2, (frame[0].x + frame[2].x) / 2, 0.01) << "card 7 in the middle";
  auto shot = RenderFrame();
  EXPECT_TRUE(rendertest::MatchesGolden(*shot, "lists_navigation_centred"));
}

}  // namespace
