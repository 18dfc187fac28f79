// A rich chat line allocates nothing in its steady frames, nor when its
// emoticon steps to the next frame.
#include <gtest/gtest.h>

#include "engine/render/frame_renderer.h"
#include "richtext_fixture.h"
#include "support/alloc_counter.h"  // counts every allocation of this test program while counting is on

namespace {

using bench_support::g_allocations;
using bench_support::g_counting;
using namespace engine;

class SteadyRichText : public richtexttest::RichTextTest {};

TEST_F(SteadyRichText, FramesAndEmoticonStepsAllocateNothing) {
  richtext::RichText* line = AddRich("Chat", "[5#icon_crown] 你好 [6#1] [7#链接;x] [6#2]", 0, 0, 460, 40);
  player->Step(2);
  RenderDevice& device = FrameRenderer::Current()->device();
  // The UI's share of a frame with `delta` seconds of game time: the line's
  // update, the event system, the canvas pass and drawing.
  auto frame = [&](float delta) {
    player->time().deltaTime = delta;
    line->Update();
    events->Update();
    ui::Canvas::DrawAll(device);
  };
  for (int i = 0; i < 4; ++i) frame(0.25f);  // every step changes the twinkle's frame
  const int steps = line->Layers().back()->rebuildCount();
  g_allocations = 0;
  g_counting = true;
  for (int i = 0; i < 20; ++i) frame(i % 2 ? 0.25f : 0.0f);
  g_counting = false;
  EXPECT_EQ(g_allocations.load(), 0);
  int emoticonBuilds = 0;
  for (richtext::RichTextLayer* layer : line->Layers())
    if (layer->animated()) emoticonBuilds += layer->rebuildCount();
  EXPECT_GE(emoticonBuilds, 10) << "the frames did step (" << steps << " before)";
}

}  // namespace
