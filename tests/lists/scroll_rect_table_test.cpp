// ScrollRectTable: pooled copies, the content band, the elastic ends, the
// corners and axes, lines of differing sizes, jumps and the scrollbar, driven
// by injected drags.
#include "ui/scroll_rect_table.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/ui/scroll_rect.h"
#include "engine/ui/slider.h"
#include "list_fixture.h"

using namespace engine;
using namespace engine::ui;

namespace {

// A copy's rectangle in the view's space: x from the view's left edge, y
// downward from its top edge (so rows read top to bottom).
struct Box {
  // All four are NAN when BoxOf finds no copy, so EXPECT_NEAR and the ordered comparisons made on
  // them fail as well.
  float left, top, right, bottom;
};

// A 200 x 300 ranking of 200 x 30 rows.
class TableTest : public liststest::ListScreenTest {
 protected:
  // Ten of these rows fill the view (300 / 30). The row is deactivated because it serves only as
  // the template; the copies are what the list shows.
  TableTest() : ListScreenTest(200, 300) {
    scroll = AddScrollView("Ranking", 200, 300);
    Node* content = scroll->content->node();
    row = AddImage("Row", 0, 0, 200, 30, {0.3f, 0.4f, 0.6f, 1})->node();
    row->SetActive(false);
    table = content->AddComponent<ScrollRectTable>();
    table->m_Item = row;
    // The height is set inside the callback, so the tests that use sizeOf depend on the table
    // laying a row out from the size it has after onRender returns.
    table->onRender = [this](int i, RectTransform* copy, const std::any&) {
      ++rendered;
      everMade.insert(copy->node());
      EXPECT_TRUE(copy->node()->activeSelf()) << i;
      if (sizeOf) copy->sizeDelta = sizeOf(i);
    };
    table->onRelease = [this](int, RectTransform*, const std::any&) { ++released; };
    table->onDragFront = [this] { heard += "front "; };
    table->onEndDragFront = [this] { heard += "endFront "; };
    table->onDragBack = [this] { heard += "back "; };
    table->onEndDragBack = [this] { heard += "endBack "; };
    player->Step(1);
  }
  float scrolled() const { return scroll->content->anchoredPosition().y; }
  // The pointer starts in the middle of the view. A positive dy moves the list on toward higher
  // items, a negative one pulls it back toward item 0.
  void Drag(Vec2 d, int frames) { liststest::InjectDrag(events, player.get(), {100, 150}, d, frames); }
  void Drag(float dy, int frames) { Drag({0, dy}, frames); }
  // Works on world corners, so the content's scroll offset is already included. Corner 0 is
  // bottom-left, 1 top-left and 2 top-right; world y grows upward, so subtracting from the view's
  // top edge turns it downward. A copy whose top edge is 30 under the view's top gives top = 30.
  Box BoxOf(int item) {
    auto it = table->renders().find(item);
    if (it == table->renders().end() || !it->second.Get()) {
      ADD_FAILURE() << "item " << item << " has no copy";
      return {NAN, NAN, NAN, NAN};
    }
    RectTransform* copy = it->second.Get();
    Vec3 c[4], v[4];
    copy->GetWorldCorners(c);
    scroll->viewRect()->GetWorldCorners(v);
    return {c[0].x - v[0].x, v[1].y - c[1].y, c[2].x - v[0].x, v[1].y - c[0].y};
  }
  // Live rows follow each other: each starts the spacing after the one before it ended.
  void ExpectRowsContiguous() {
    // Points at b, which outlives each pass, and b is overwritten only after the comparison, so it
    // still holds the row visited before. The check takes that row to be item - 1, so it needs
    // renders() to iterate in ascending order and one item to a line.
    const Box* previous = nullptr;
    Box b{};
    for (const auto& [item, copy] : table->renders()) {
      Box now = BoxOf(item);
      if (previous && table->renders().contains(item - 1)) EXPECT_NEAR(now.top, previous->bottom + table->m_Spacing.y, 0.01) << item;
      b = now;
      previous = &b;
    }
  }
  ScrollRect* scroll;
  Node* row;
  ScrollRectTable* table;
  // Nodes are added and never removed, so the size counts the distinct copies ever rendered,
  // parked ones included.
  std::set<Node*> everMade;
  // Left empty, the copies keep the template's 200 x 30.
  std::function<Vec2(int)> sizeOf;
  int rendered = 0, released = 0;
  // The trailing space after each name lets one string comparison check both the order of the drag
  // callbacks and that none was repeated.
  std::string heard;
};

TEST_F(TableTest, LinesAndTheLastLineIndex) {
  const struct {
    int unit, count, maxIndex, copies;
  } cases[] = {{3, 10, 9, 10}, {1, 0, 0, 0}, {1, 1000, 999, 11}, {0, 5, 4, 5}};
  for (const auto& c : cases) {
    table->m_Unit = c.unit;
    table->SetData(c.count);
    EXPECT_EQ(table->maxIndex(), c.maxIndex) << c.unit << " x " << c.count;
    EXPECT_EQ(static_cast<int>(table->renders().size()), c.copies) << c.unit << " x " << c.count;
  }
  table->m_Unit = 3;
  table->SetData(10);
  std::set<int> starts;
  for (const auto& [item, copy] : table->renders())
    if (item % 3 == 0) starts.insert(item);
  EXPECT_EQ(starts, (std::set<int>{0, 3, 6, 9}));
  // Three to a line across the 200 pixels: items 0, 1, 2 side by side in the first row.
  EXPECT_NEAR(BoxOf(1).left, 200, 0.01);
  EXPECT_NEAR(BoxOf(3).top, 30, 0.01);
  table->m_Unit = 1;
  // The eleven copies date from the 1000-row case above. The smaller lists after it reuse them,
  // and an empty list keeps them too.
  table->SetData(0);
  EXPECT_EQ(table->copies(), 11) << "ten rows fill the view, the eleventh touches its edge; copies are only parked";
}

TEST_F(TableTest, EmptyAndShortListsShowAWholeScrollbar) {
  auto* barNode = AddImage("Bar", 95, 0, 10, 300)->node();
  auto* bar = barNode->AddComponent<Scrollbar>();
  bar->direction = SlideDirection::BottomToTop;
  table->scrollbar = bar;
  const struct {
    int count;
    // The size is the share of the list in view: ten rows of 100 give about 0.1, while lists of up
    // to ten rows give 1. A value of 1 means the top.
    float size, value;
  } cases[] = {{0, 1, 1}, {5, 1, 1}, {10, 1, 1}, {100, 10 / (100 - 0.001f), 1}};
  for (const auto& c : cases) {
    table->SetData(c.count);
    EXPECT_NEAR(bar->size, c.size, 1e-3) << c.count;
    EXPECT_NEAR(bar->value(), c.value, 1e-3) << c.count;
    EXPECT_EQ(table->scrollbarValue, c.value) << c.count;
  }
}

TEST_F(TableTest, TheScrollbarFollowsTheListAndScrollsIt) {
  auto* bar = AddImage("Bar", 95, 0, 10, 300)->node()->AddComponent<Scrollbar>();
  bar->direction = SlideDirection::BottomToTop;
  table->scrollbar = bar;
  table->SetData(100);
  table->SetIndex(45);
  player->Step(1);
  EXPECT_NEAR(table->startIndex, 45, 1e-3);
  // With ten rows in view the start can run from 0 to 89.999, so row 45 is about half-way: 1 - 45
  // / 89.999 is roughly 0.5.
  EXPECT_NEAR(bar->value(), 1 - 45 / (100 - 0.001f - 10), 1e-3) << "the top is 1";
  bar->SetValue(0);  // the bar dragged to the bottom
  // The value is set between frames, so a frame runs before the list's position is read back.
  player->Step(1);
  EXPECT_NEAR(table->endIndex, 100 - 0.001f, 1e-3) << "the last row shows";
  EXPECT_NEAR(BoxOf(99).bottom, 300, 0.1) << "and sits on the view's bottom edge";
  EXPECT_NEAR(table->scrollbarValue, 0, 1e-3);
  bar->SetValue(1);
  player->Step(1);
  EXPECT_EQ(table->startIndex, 0);
  EXPECT_NEAR(BoxOf(0).top, 0, 0.01);
}

TEST_F(TableTest, LongDragsStayInTheBandWithBoundedPooledCopies) {
  // Leaves a little room above the eleven copies that a full view of these rows needs, so the cap
  // bounds the pool without leaving rows out.
  table->maxRenderNumber = 14;
  table->SetData(100000);
  // The drags alone cover 40 x 280 = 11200 pixels, more than the 6000 the content can scroll, so
  // the list can only get this far by moving its content back under the view on the way.
  for (int i = 0; i < 40; ++i) {
    Drag(280, 4);
    for (int f = 0; f < 10; ++f) {
      player->Step(1);
      ASSERT_LE(table->copies(), 14);
      ASSERT_LE(static_cast<int>(table->renders().size()), 14);
      // The view (0..300 below the content's top) stays well inside the 21-view content.
      EXPECT_GE(scrolled(), 0);
      EXPECT_LE(scrolled(), 20 * 300);
    }
  }
  // The 11200 dragged pixels are already about 373 rows before any fling is added.
  EXPECT_GT(table->startIndex, 300) << "travelled far down the list";
  EXPECT_GE(scrolled(), 5 * 300 - 1) << "recentred into the band while it flung";
  // The band runs from 5 to 15 views, so at rest at least five views of travel remain on either
  // side; the extra pixel absorbs rounding.
  EXPECT_LE(scrolled(), 15 * 300 + 1);
  for (Node* n : everMade) EXPECT_TRUE(Handle<Node>(n).Get() != nullptr) << "copies are never destroyed";
  EXPECT_LE(static_cast<int>(everMade.size()), 14);
  // A fractional start shifts all rows alike: starting at 4.5 would put item 4 at -15 and item 5
  // at 15.
  for (const auto& [item, copy] : table->renders())
    EXPECT_NEAR(BoxOf(item).top, 30.0f * (static_cast<float>(item) - table->startIndex), 0.05)
        << "every live copy sits where its row belongs in the view: " << item;
  ExpectRowsContiguous();
}

TEST_F(TableTest, PullingPastAnEndIsHeldAtTheElasticLimitAndReportedOnce) {
  table->SetData(100);
  // The resting offset is recorded instead of assumed, since the spring has to return to it
  // whatever its value is.
  const float front = scrolled();
  Drag(-200, 10);  // pulls the list down past its first row
  // The pull lasts ten frames, yet each callback is expected once, not once a frame.
  EXPECT_EQ(heard, "front endFront ");
  player->Step(60);
  EXPECT_NEAR(BoxOf(0).top, 0, 0.5) << "springs back to the front";
  EXPECT_NEAR(scrolled(), front, 0.5);
  heard.clear();
  // This pull is injected move by move, because the limit has to hold in every frame and Drag
  // returns only when the whole gesture is over.
  events->InjectPointerDown({100, 150});
  player->Step(1);
  for (int i = 1; i <= 10; ++i) {
    events->InjectPointerMove({100, 150 - 20.0f * i});
    player->Step(1);
    // The limit is 0.2 of the 300-pixel view, so 60 pixels, although the pointer travels 200.
    EXPECT_LE(BoxOf(0).top, 0.2f * 300 + 0.5f) << "never past m_Elastic of the view";
  }
  events->InjectPointerUp({100, -50});
  player->Step(1);
  EXPECT_EQ(heard, "front endFront ");

  heard.clear();
  // Row 99 cannot reach the leading edge, because only its own 30 pixels would be left below it;
  // the list settles with the end of the data on the bottom edge.
  table->SetIndex(99);
  player->Step(2);
  EXPECT_NEAR(BoxOf(99).bottom, 300, 0.5) << "a jump to the last row settles it on the bottom edge";
  Drag(250, 10);
  EXPECT_EQ(heard, "back endBack ");
  player->Step(60);
  EXPECT_NEAR(BoxOf(99).bottom, 300, 0.5) << "springs back to the end";
}

TEST_F(TableTest, AllFittingWithFixedCannotBeMoved) {
  table->m_Fixed = true;
  // Three rows take 90 of the 300 pixels, which is what makes bFited true.
  table->SetData(3);
  const float before = scrolled();
  EXPECT_TRUE(table->bFited);
  Drag(120, 6);
  player->Step(30);
  // Compared exactly, because with m_Fixed the drag may not shift the content even by a fraction
  // of a pixel.
  EXPECT_EQ(scrolled(), before);
  EXPECT_NEAR(BoxOf(0).top, 0, 0.01);
}

TEST_F(TableTest, SetIndexAndTheParkedCopies) {
  table->SetData(100);
  table->SetIndex(4.5f);
  EXPECT_FLOAT_EQ(table->startIndex, 4.5f) << "item 4 half-way past the leading edge";
  // The fraction counts in the item's own height: half of 30 pixels lies above the edge. Item 3
  // would then span -45 to -15, wholly out of view, so it has no copy.
  EXPECT_NEAR(BoxOf(4).top, -15, 0.01);
  EXPECT_TRUE(table->renders().contains(4));
  EXPECT_FALSE(table->renders().contains(3));
  // copies() counts live and parked copies together, so it must stay the same when the list
  // shrinks and only the split between the two changes.
  const int made = table->copies();
  table->SetData(5);  // fewer rows: the surplus copies go to the pool
  player->Step(60);  // the five rows spring to the top; then nothing moves
  // The copies parked by the change are deactivated in a quiet frame, not destroyed.
  int parked = 0;
  for (Node* n : everMade)
    if (!n->activeSelf()) ++parked;
  EXPECT_EQ(parked, made - 5);
  EXPECT_EQ(table->copies(), made);
  // Read after the spring has settled, so a difference could come only from the two calls that
  // follow.
  const float start = table->startIndex;
  table->Move(10, 1);
  table->MoveTo(3, 1);
  EXPECT_EQ(table->startIndex, start) << "Move and MoveTo do nothing";
}

TEST_F(TableTest, NearJumpsShiftThroughTheLinesAndFarOnesRebuild) {
  table->SetData(1000);
  const struct {
    float to;
    bool rebuilt;
  } cases[] = {{3, false}, {8.5f, false}, {200, true}, {150, true}, {156, false}, {0, true}};
  // Each case starts where the one before it ended, so the order of the table matters: 0 to 3 and
  // 150 to 156 stay within a view of ten rows, while 8.5 to 200 and 200 to 150 do not.
  for (const auto& c : cases) {
    const float from = table->startIndex;
    // Reset for each jump so that the count can be set against the copies live just before it.
    // Going from 0 to 3 should give up about three of eleven, whereas a rebuild gives up all of
    // them.
    released = 0;
    const int live = static_cast<int>(table->renders().size());
    table->NearIndex(c.to);
    player->Step(1);
    EXPECT_NEAR(table->startIndex, c.to, 1e-3) << from << " -> " << c.to;
    EXPECT_NEAR(BoxOf(static_cast<int>(c.to)).top, -30 * (c.to - std::floor(c.to)), 0.01) << c.to;
    if (c.rebuilt) EXPECT_GE(released, live) << "every copy released for the jump " << from << " -> " << c.to;
    else EXPECT_LT(released, live) << "rows still in view kept their copies " << from << " -> " << c.to;
    ExpectRowsContiguous();
  }
}

TEST_F(TableTest, RowsOfDifferentHeightsStackWithoutGaps) {
  // Every group of three rows is 60 + 30 + 30 = 120 high, so row 1 starts at 60 and row 3 at 120.
  sizeOf = [](int i) { return Vec2{200, i % 3 == 0 ? 60.0f : 30.0f}; };
  table->SetData(500);
  EXPECT_NEAR(BoxOf(1).top, 60, 0.01);
  EXPECT_NEAR(BoxOf(3).top, 120, 0.01);
  for (int i = 0; i < 12; ++i) {
    // Nine drags go forward and three back, so rows of uneven height are laid out both below the
    // last live row and above the first.
    Drag(i < 9 ? 260.0f : -200.0f, 5);
    player->Step(20);
    ExpectRowsContiguous();
  }
  table->SetIndex(39.5f);
  EXPECT_NEAR(BoxOf(39).top, -30, 0.01) << "half of row 39, which is 60 high";
  ExpectRowsContiguous();
}

TEST_F(TableTest, ThinnerItemsAlignInTheirLineAndLinesCentre) {
  sizeOf = [](int i) { return Vec2{50, i % 2 == 0 ? 40.0f : 20.0f}; };
  table->m_Unit = 2;
  // A line is 40 thick and its second item 20, so the alignment shares out 20 spare pixels: 0, 20
  // or 10 above the thin item. Two items of 50 leave 100 of the 200 pixels across, and centring
  // puts 50 on each side.
  const struct {
    float align;
    bool centre;
    float thinTop, left;
  } cases[] = {{0, false, 0, 0}, {1, false, 20, 0}, {0.5f, true, 10, 50}};
  for (const auto& c : cases) {
    table->m_Align = c.align;
    table->m_Center = c.centre;
    table->SetData(40);
    EXPECT_NEAR(BoxOf(0).top, 0, 0.01) << c.align;
    EXPECT_NEAR(BoxOf(1).top, c.thinTop, 0.01) << "align " << c.align;
    EXPECT_NEAR(BoxOf(0).left, c.left, 0.01) << "centred " << c.centre;
    EXPECT_NEAR(BoxOf(2).top, 40, 0.01) << "the next line starts below the thicker item";
  }
}

// The first entry's corner and the directions of a line and of the lines, for
// each corner and axis, on a 200 x 300 view of 50 x 30 items, two to a line.
TEST_F(TableTest, EveryCornerAndAxis) {
  using Corner = ScrollRectTable::Corner;
  using Axis = ScrollRectTable::Axis;
  // The far corners follow from the sizes: 200 - 50 = 150 from the left and 300 - 30 = 270 from
  // the top. The corner sets the signs of the steps, the axis decides which of them runs inside a
  // line.
  const struct {
    Axis axis;
    Corner corner;
    float left0, top0;       // item 0's top-left corner in the view
    float dx1, dy1;          // item 1 against item 0 (inside the line)
    float dx2, dy2;          // item 2 against item 0 (the next line)
  } cases[] = {
      {Axis::Vertical, Corner::LeftTop, 0, 0, 50, 0, 0, 30},
      {Axis::Vertical, Corner::LeftBottom, 0, 270, 50, 0, 0, -30},
      {Axis::Vertical, Corner::RightTop, 150, 0, -50, 0, 0, 30},
      {Axis::Vertical, Corner::RightBottom, 150, 270, -50, 0, 0, -30},
      {Axis::Horizontal, Corner::LeftTop, 0, 0, 0, 30, 50, 0},
      {Axis::Horizontal, Corner::LeftBottom, 0, 270, 0, -30, 50, 0},
      {Axis::Horizontal, Corner::RightTop, 150, 0, 0, 30, -50, 0},
      {Axis::Horizontal, Corner::RightBottom, 150, 270, 0, -30, -50, 0},
  };
  sizeOf = [](int) { return Vec2{50, 30}; };
  table->m_Unit = 2;
  for (const auto& c : cases) {
    // The scroll view's own axis flags have to agree with m_Axis, so both are switched before the
    // data is laid out again.
    scroll->horizontal = c.axis == Axis::Horizontal;
    scroll->vertical = c.axis == Axis::Vertical;
    table->m_Axis = c.axis;
    table->m_Corner = c.corner;
    table->SetData(200);  // keeps the focus line of the case before
    // The case before ends far down the list, where item 0 has no copy to measure.
    table->SetIndex(0);
    player->Step(1);
    const std::string what = std::to_string(static_cast<int>(c.axis)) + "/" + std::to_string(static_cast<int>(c.corner));
    const Box b0 = BoxOf(0), b1 = BoxOf(1), b2 = BoxOf(2);
    EXPECT_NEAR(b0.left, c.left0, 0.01) << what;
    EXPECT_NEAR(b0.top, c.top0, 0.01) << what;
    EXPECT_NEAR(b1.left - b0.left, c.dx1, 0.01) << what;
    EXPECT_NEAR(b1.top - b0.top, c.dy1, 0.01) << what;
    EXPECT_NEAR(b2.left - b0.left, c.dx2, 0.01) << what;
    EXPECT_NEAR(b2.top - b0.top, c.dy2, 0.01) << what;
    // A long drag toward the far end: the copies stay few and in place.
    const Vec2 toward{c.axis == Axis::Horizontal ? -c.dx2 * 8 : 0, c.axis == Axis::Vertical ? c.dy2 * 8 : 0};
    // Pointer y grows upward while Box y grows downward, so only the horizontal step is negated.
    // Six drags of eight lines cover 48 of the 100 lines.
    for (int i = 0; i < 6; ++i) Drag(toward, 4);
    player->Step(30);
    EXPECT_GT(table->startIndex, 20) << what;
    // A vertical view holds ten lines of 30 plus one cut by the edges; twelve lines of two items
    // leave one to spare.
    EXPECT_LE(static_cast<int>(table->renders().size()), 2 * 12) << what;
    const int first = table->index;
    // With two items to a line, first + 2 has the same place in the next line, so the difference
    // is exactly one line step.
    const Box f = BoxOf(first), g = BoxOf(first + 2);
    EXPECT_NEAR(g.left - f.left, c.dx2, 0.01) << what;
    EXPECT_NEAR(g.top - f.top, c.dy2, 0.01) << what;
    EXPECT_GE(std::min(f.left, f.top), -50) << "the focus line is in view " << what;
    EXPECT_LE(std::max(f.left, f.top), 300) << what;
  }
}

TEST_F(TableTest, BadSizesCountsAndTemplatesLayOutNothingAndAreLogged) {
  const struct {
    const char* what;
    Vec2 size;
    int count;
    bool logged;
  } cases[] = {{"a template of no height", {200, 0}, 50, true},
               {"a negative height", {200, -30}, 50, true},
               {"a negative count", {200, 30}, -5, false},
               {"no entries", {200, 30}, 0, false}};
  for (const auto& c : cases) {
    // A new recorder for each case keeps a message logged for one template from satisfying the
    // next.
    rendertest::LogRecorder log;
    // Each case gets its own table, so no copies or data from the fixture's table can hide the
    // result.
    ScrollRectTable* t = Rect(c.what, 0, 0, 200, 300, scroll->node())->AddComponent<ScrollRectTable>();
    Node* tmpl = AddImage("Tmpl", 0, 0, 10, 10)->node();
    EnsureRectTransform(tmpl)->sizeDelta = c.size;
    tmpl->SetActive(false);
    t->m_Item = tmpl;
    t->SetData(c.count);
    player->Step(3);
    EXPECT_TRUE(t->renders().empty()) << c.what;
    // A negative count is stored as 0, and since its template has a proper height it is not
    // reported.
    EXPECT_EQ(t->count(), std::max(c.count, 0)) << c.what;
    EXPECT_EQ(log.Contains("has no size along the scroll axis"), c.logged) << c.what << ": " << log.All();
    EXPECT_EQ(t->scrollbarValue, 1) << c.what;
  }
  // No template at all: nothing to copy.
  table->m_Item = nullptr;
  table->SetData(20);
  EXPECT_TRUE(table->renders().empty());
  // The fixture's table has had no data in this test, so 0 means that no copy was made, not that
  // some were parked.
  EXPECT_EQ(table->copies(), 0);
}

TEST_F(TableTest, TheCountChangedInTheMiddleOfADrag) {
  table->SetData(1000);
  table->SetIndex(200);
  // The cases run on from one another: a cut that leaves the position far past the new end, a
  // growth, an emptying and a refill. With no rows the highest allowed is -1, so any live item
  // fails.
  const struct {
    int count;
    int lastShown;  // the highest row that may show
  } cases[] = {{30, 29}, {5000, 4999}, {0, -1}, {400, 399}};
  for (const auto& c : cases) {
    events->InjectPointerDown({100, 150});
    player->Step(1);
    for (int i = 1; i <= 4; ++i) {
      events->InjectPointerMove({100, 150 + 40.0f * i});
      player->Step(1);
      // Falls after 80 of the 160 pixels, so the last two moves and the release act on the new
      // count while the pointer is still down.
      if (i == 2) table->SetData(c.count);
    }
    events->InjectPointerUp({100, 310});
    // Gives the fling and any spring back from a vanished position time to finish before the rows
    // are checked.
    player->Step(90);
    EXPECT_LE(table->copies(), 12) << c.count;
    for (const auto& [item, copy] : table->renders()) {
      EXPECT_LE(item, c.lastShown) << c.count;
      const Box b = BoxOf(item);
      EXPECT_LT(b.top, 300) << "row " << item << " of " << c.count << " is in view";
      EXPECT_GT(b.bottom, 0) << "row " << item << " of " << c.count;
    }
    ExpectRowsContiguous();
    if (c.count > 0) EXPECT_FALSE(table->renders().empty()) << c.count;
  }
}

TEST_F(TableTest, RankingMidScrollAsAPlayerSeesIt) {
  Text* label = AddText("Label", "", 0, 0, 190, 30, 16, row);
  label->alignment = TextAnchor::MiddleLeft;
  table->m_Spacing = {0, 2};
  sizeOf = [](int i) { return Vec2{200, i % 5 == 0 ? 44.0f : 28.0f}; };
  // Replaces the fixture's callback, so rendered and everMade are not updated here. A pooled copy
  // may last have shown a row of the other kind, so colour, text and sizes are all set on every
  // render.
  table->onRender = [this](int i, RectTransform* copy, const std::any&) {
    copy->sizeDelta = sizeOf(i);
    copy->node()->GetComponent<Image>()->color = i % 5 == 0 ? ColorF{0.62f, 0.45f, 0.2f, 1} : ColorF{0.22f, 0.26f, 0.38f, 1};
    Text* t = copy->node()->GetComponentInChildren<Text>();
    t->text = "  No." + std::to_string(i + 1) + (i % 5 == 0 ? "  \u2605 " : "  ") + std::to_string(99999 - 173 * i);
    // The label has a size of its own and is matched to the row, 44 or 28 high, so that its middle
    // alignment centres the text in both.
    EnsureRectTransform(t->node())->sizeDelta = copy->sizeDelta;
  };
  table->SetData(1000);
  Drag(700, 12);
  // Lets the fling die down first, so the picture is taken of a list at rest.
  player->Step(90);
  ExpectRowsContiguous();
  auto shot = RenderFrame();
  EXPECT_TRUE(rendertest::MatchesGolden(*shot, "lists_ranking_table_mid_scroll"));
}

}  // namespace
