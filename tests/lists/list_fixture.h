#pragma once
// A scroll view with a ScrollList on it, over the headless UI player, and the
// pointer gestures the list tests drive it with.
#include <map>
#include <string>
#include <vector>

#include "engine/ui/scroll_rect.h"
#include "ui/list_view.h"
#include "ui/scroll_list.h"
#include "ui_fixture.h"

namespace liststest {

// Presses at `from`, moves by `delta` screen pixels in `frames` equal steps
// (one frame each) and releases; a fast drag leaves the view flinging.
void InjectDrag(engine::ui::EventSystem* events, engine::Player* player, engine::Vec2 from, engine::Vec2 delta,
                int frames);

// The most items of `list` a view `viewHeight` pixels tall can overlap at
// once: a view starting just above the bottom edge of one item.
int MostItemsInView(const ListView& list, float viewHeight);

// A headless screen with a builder for the masked scroll view every list sits on.
class ListScreenTest : public uitest::UiTest {
 protected:
  ListScreenTest(int width, int height) : UiTest(width, height) {}
  // A w x h view filling the middle of the screen, masked, with a content of
  // its size and a vertical ScrollRect over it.
  engine::ui::ScrollRect* AddScrollView(const std::string& name, float w, float h);
};

class ScrollListTest : public ListScreenTest {
 protected:
  // A view of w x h pixels in the middle of a screen of the same size.
  ScrollListTest(float w = 400, float h = 600);

  // A template of w x h pixels: an image with a label child.
  engine::Node* MakeTemplate(float w, float h);
  // Drags from the middle of the screen by (dx, dy) screen pixels in `frames`
  // equal moves, then releases (a fast drag leaves the list flinging).
  void Drag(float dx, float dy, int frames);
  // Every active copy's name, checked against the index it was last filled for.
  void ExpectCopiesNamedAfterTheirData() const;
  int activeCopies() const;
  float contentY() const;

  engine::ui::ScrollRect* scroll;
  engine::ui::RectTransform* content;
  ScrollList* list;
  // Which data index each copy was last rendered with, and how many renders.
  std::map<engine::Node*, int> renderedAs;
  int renders = 0;
  std::vector<int> renderLog;  // indices rendered, in order; tests clear it
  float viewW, viewH;
};

}  // namespace liststest
