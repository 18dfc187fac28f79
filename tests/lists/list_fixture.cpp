/*
 * Builds masked scroll views for the list tests, drives them with pointer drags and records what
 * the list renders. The ScrollListTest constructor puts a ScrollList on such a view and installs
 * an onItemRender callback that fills renderedAs, renders and renderLog. The name check later
 * compares the active copies with renderedAs, so a test that replaces the callback loses that
 * check. The constructor sets no template: MakeTemplate returns one for the test to hand over.
 */
#include "list_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/ui/image.h"

using namespace engine;
using namespace engine::ui;

namespace liststest {

ScrollRect* ListScreenTest::AddScrollView(const std::string& name, float w, float h) {
  Image* view = AddImage(name, 0, 0, w, h, {0.11f, 0.12f, 0.17f, 1});
  view->node()->AddComponent<RectMask2D>();
  auto* scroll = view->node()->AddComponent<ScrollRect>();
  scroll->content = EnsureRectTransform(Rect("Content", 0, 0, w, h, view->node()));
  scroll->horizontal = false;
  return scroll;
}

ScrollListTest::ScrollListTest(float w, float h)
    : ListScreenTest(static_cast<int>(w), static_cast<int>(h)), viewW(w), viewH(h) {
  scroll = AddScrollView("List", w, h);
  scroll->horizontal = true;  // the lists choose their own direction
  content = scroll->content.Get();
  list = scroll->node()->AddComponent<ScrollList>();
  // renderedAs keeps only the latest index of a copy, since copies are reused, while renderLog
  // keeps every render in order.
  list->onItemRender = [this](int index, Node* copy) {
    renderedAs[copy] = index;
    ++renders;
    renderLog.push_back(index);
  };
}

Node* ScrollListTest::MakeTemplate(float w, float h) {
  Image* cell = AddImage("Cell", 0, 0, w, h, {0.35f, 0.42f, 0.6f, 1});
  AddText("Label", "", 0, 0, w, h, 16, cell->node());
  // The template stays inactive so that it is not drawn as a cell of its own.
  cell->node()->SetActive(false);
  return cell->node();
}

// Takes frames + 2 steps: one for the press, one per move and one for the release. A delta of 150
// in 3 frames moves to 50, 100 and 150.
void InjectDrag(EventSystem* events, Player* player, Vec2 from, Vec2 delta, int frames) {
  events->InjectPointerDown(from);
  player->Step(1);
  for (int i = 1; i <= frames; ++i) {
    events->InjectPointerMove(from + delta * (static_cast<float>(i) / static_cast<float>(frames)));
    player->Step(1);
  }
  events->InjectPointerUp(from + delta);
  player->Step(1);
}

// For each item i the view starts 0.01 above its bottom edge, so i still counts. With tops 0, 12,
// 34, 66, a first height of 10 and a 40-pixel view, it spans 9.99 to 49.99 and overlaps three
// items.
int MostItemsInView(const ListView& list, float viewHeight) {
  int most = 0;
  for (int i = 0, last = 0; i < list.Count(); ++i) {
    // `last` is not reset for the next i: tops grow with the index, so one pass over the list is
    // enough.
    const float from = list.ItemTop(i) + list.DataAt(i)->Height - 0.01f;
    while (last < list.Count() && list.ItemTop(last) < from + viewHeight) ++last;
    most = std::max(most, last - i);
  }
  return most;
}

void ScrollListTest::Drag(float dx, float dy, int frames) {
  InjectDrag(events, player.get(), {viewW / 2, viewH / 2}, {dx, dy}, frames);
}

void ScrollListTest::ExpectCopiesNamedAfterTheirData() const {
  for (const auto& copy : list->items) {
    Node* n = copy.Get();
    ASSERT_NE(n, nullptr);
    // An inactive copy may still carry the name of its last use, so it is not checked.
    if (!n->activeSelf()) continue;
    auto it = renderedAs.find(n);
    ASSERT_NE(it, renderedAs.end()) << n->name() << " shown but never rendered";
    EXPECT_EQ(n->name(), std::to_string(it->second));
    // startIndex is inclusive and endIndex exclusive.
    EXPECT_GE(it->second, list->startIndex);
    EXPECT_LT(it->second, list->endIndex);
  }
}

int ScrollListTest::activeCopies() const {
  int n = 0;
  for (const auto& copy : list->items) n += copy.Get() && copy.Get()->activeSelf();
  return n;
}

float ScrollListTest::contentY() const { return content->anchoredPosition().y; }

}  // namespace liststest
