// An unchanged UI frame rebuilds no mesh and allocates nothing; a change
// rebuilds only what changed.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/render/frame_renderer.h"
#include "engine/ui/layout.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "ui_fixture.h"

namespace {
// Checks that an idle UI does no work, by counting heap allocations and mesh rebuilds. The
// replaced global operator new adds to a counter while a flag is on. The fixture builds a mixed
// screen and lets it settle, and each test notes the rebuild counts, runs frames and compares. The
// counts are matched by index, so the node tree must not change in between.
std::atomic<long> g_allocations{0};
// Off except during the measured loop, so allocations by gtest, the fixture and the test's own
// vectors stay out of the count.
std::atomic<bool> g_counting{false};
}  // namespace

// Counts every allocation of this test program while counting is on.
void* operator new(size_t n) {
  // Nothing in here may allocate through new, or it would call itself. Relaxed order is enough
  // because the counter guards no other data. The default array form of new ends up here too.
  if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which would look like a failure, so a request for zero bytes asks
  // for one.
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// Memory from the replaced new comes from malloc, so both forms of delete have to hand it to free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

using namespace engine;
using namespace engine::ui;

namespace {

class SteadyState : public uitest::UiTest {
 protected:
  SteadyState() {
    Image* panel = AddImage("Panel", 0, 0, 300, 170);
    panel->sprite = uitest::PanelSprite();
    panel->type = Image::Type::Sliced;
    title = AddText("Title", "标题 Title", 0, 65, 280, 30, 18, panel->node());
    title->node()->AddComponent<Outline>();
    Image* button = AddImage("Button", -80, 20, 100, 36, {1, 0.7f, 0.3f, 1}, panel->node());
    button->node()->AddComponent<Button>();
    Image* view = AddImage("View", 60, -30, 160, 90, {0.1f, 0.1f, 0.15f, 1}, panel->node());
    view->node()->AddComponent<RectMask2D>();
    Node* content = Rect("Content", 0, 0, 160, 400, view->node());
    content->AddComponent<VerticalLayoutGroup>()->childControlWidth = true;
    for (int i = 0; i < 8; ++i) AddText("Row", "行 Row " + std::to_string(i), 0, 0, 0, 30, 14, content);
    auto* scroll = view->node()->AddComponent<ScrollRect>();
    scroll->content = content->GetComponent<RectTransform>();
    // The first frames build meshes and run layout; they must be over before a test takes its
    // baseline.
    player->Step(5);
  }
  // Walks the canvas depth first. It relies on GetComponents appending to the vector, as one list
  // is passed along for every node.
  std::vector<Graphic*> Graphics() {
    std::vector<Graphic*> out;
    std::function<void(Node*)> walk = [&](Node* n) {
      n->GetComponents(out);
      for (size_t i = 0; i < n->childCount(); ++i) walk(n->GetChild(i));
    };
    walk(canvasNode);
    return out;
  }
  Text* title;
};

TEST_F(SteadyState, UnchangedFramesRebuildNothingAndAllocateNothing) {
  std::vector<Graphic*> graphics = Graphics();
  std::vector<int> before;
  for (Graphic* g : graphics) before.push_back(g->rebuildCount());
  const int batches = canvas->batchRebuildCount();
  RenderDevice& device = FrameRenderer::Current()->device();
  // The UI's share of a frame: the canvas pass, drawing, and the event system.
  g_allocations = 0;
  // Everything that needs memory, such as the lists and the device lookup, is done before this
  // point, and the expectations wait until counting is off.
  g_counting = true;
  for (int i = 0; i < 20; ++i) {
    events->Update();
    Canvas::DrawAll(device);
  }
  g_counting = false;
  EXPECT_EQ(g_allocations.load(), 0);
  player->Step(10);  // whole frames: still nothing rebuilt
  for (size_t i = 0; i < graphics.size(); ++i) EXPECT_EQ(graphics[i]->rebuildCount(), before[i]) << graphics[i]->node()->name();
  EXPECT_EQ(canvas->batchRebuildCount(), batches);
}

TEST_F(SteadyState, ChangingOneTextRebuildsThatTextOnly) {
  std::vector<Graphic*> graphics = Graphics();
  std::vector<int> before;
  for (Graphic* g : graphics) before.push_back(g->rebuildCount());
  // The title also carries an Outline, so its text and effect together must cost exactly one
  // rebuild, while every other graphic keeps its count.
  title->text = "新标题 New title";
  player->Step(1);
  for (size_t i = 0; i < graphics.size(); ++i)
    EXPECT_EQ(graphics[i]->rebuildCount(), before[i] + (graphics[i] == title ? 1 : 0)) << graphics[i]->node()->name();
}

}  // namespace
