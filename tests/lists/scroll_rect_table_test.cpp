// ScrollRectTable: pooled copies, the content band and the elastic ends,
// driven by injected drags.
#include "ui/scroll_rect_table.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/ui/scroll_rect.h"
#include "list_fixture.h"

using namespace engine;
using namespace engine::ui;

namespace {

// A 200 x 300 ranking of 200 x 30 rows.
class TableTest : public liststest::ListScreenTest {
 protected:
  TableTest() : ListScreenTest(200, 300) {
    scroll = AddScrollView("Ranking", 200, 300);
    Node* content = scroll->content->node();
    row = AddImage("Row", 0, 0, 200, 30, {0.3f, 0.4f, 0.6f, 1})->node();
    row->SetActive(false);
    table = content->AddComponent<ScrollRectTable>();
    table->m_Item = row;
    table->onRender = [this](int i, RectTransform* copy) {
      ++rendered;
      everMade.insert(copy->node());
      EXPECT_TRUE(copy->node()->activeSelf()) << i;
    };
    table->onDragFront = [this] { heard += "front "; };
    table->onEndDragFront = [this] { heard += "endFront "; };
    table->onDragBack = [this] { heard += "back "; };
    player->Step(1);
  }
  float scrolled() const { return scroll->content->anchoredPosition().y; }
  void Drag(float dy, int frames) { liststest::InjectDrag(events, player.get(), {100, 150}, {0, dy}, frames); }
  ScrollRect* scroll;
  Node* row;
  ScrollRectTable* table;
  std::set<Node*> everMade;
  int rendered = 0;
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
}

TEST_F(TableTest, LongDragsStayInTheBandWithBoundedPooledCopies) {
  table->maxRenderNumber = 14;
  table->SetData(100000);
  for (int i = 0; i < 40; ++i) {
    Drag(280, 4);
    for (int f = 0; f < 10; ++f) {
      player->Step(1);
      ASSERT_LE(table->copies(), 14);
      // The view (0..300 below the content's top) stays well inside the 21-view content.
      EXPECT_GE(scrolled(), 0);
      EXPECT_LE(scrolled(), 20 * 300);
    }
  }
  EXPECT_GT(table->startIndex, 300) << "travelled far down the list";
  for (Node* n : everMade) EXPECT_TRUE(Handle<Node>(n).Get() != nullptr) << "copies are never destroyed";
  EXPECT_LE(static_cast<int>(everMade.size()), 14);
  for (const auto& [item, copy] : table->renders()) {
    // Every live copy sits where its item belongs in the view.
    const float top = copy->anchoredPosition().y + scrolled();
    EXPECT_NEAR(top, -(30.0f * static_cast<float>(item) - (table->startIndex * 30)), 31) << item;
  }
}

TEST_F(TableTest, PullingPastTheFrontIsHeldAtTheElasticLimitAndReportedOnce) {
  table->SetData(100);
  const float front = scrolled();
  Drag(-200, 10);  // pulls the list down past its first row
  EXPECT_EQ(heard, "front endFront ");
  player->Step(60);
  EXPECT_NEAR(scrolled(), front, 0.5) << "springs back to the front";
  heard.clear();
  events->InjectPointerDown({100, 150});
  player->Step(1);
  for (int i = 1; i <= 10; ++i) {
    events->InjectPointerMove({100, 150 - 20.0f * i});
    player->Step(1);
    EXPECT_GE(scrolled(), front - 0.2f * 300 - 0.5f) << "never past m_Elastic of the view";
  }
  events->InjectPointerUp({100, -50});
  player->Step(1);
  EXPECT_EQ(heard, "front endFront ");
}

TEST_F(TableTest, AllFittingWithFixedCannotBeMoved) {
  table->m_Fixed = true;
  table->SetData(3);
  const float before = scrolled();
  EXPECT_TRUE(table->bFited);
  Drag(120, 6);
  player->Step(30);
  EXPECT_EQ(scrolled(), before);
}

TEST_F(TableTest, SetIndexAndTheParkedCopies) {
  table->SetData(100);
  table->SetIndex(4.5f);
  EXPECT_FLOAT_EQ(table->startIndex, 4.5f) << "item 4 half-way past the leading edge";
  EXPECT_TRUE(table->renders().contains(4));
  EXPECT_FALSE(table->renders().contains(3));
  table->SetData(5);  // fewer rows: six copies go to the pool
  player->Step(2);
  // The copies parked by the change are deactivated in a quiet frame, not destroyed.
  int parked = 0;
  for (Node* n : everMade)
    if (!n->activeSelf()) ++parked;
  EXPECT_EQ(parked, 6);
  EXPECT_EQ(table->copies(), 11);
  const float start = table->startIndex;
  table->Move(10, 1);
  table->MoveTo(3, 1);
  EXPECT_EQ(table->startIndex, start) << "Move and MoveTo do nothing";
}

}  // namespace
