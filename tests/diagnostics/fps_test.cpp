// The frame counters and the FPS button's label.
#include <gtest/gtest.h>

#include <stdexcept>

#include "diagnostics/debug_float_window.h"
#include "diagnostics/fps_counter.h"
#include "diagnostics/fps_display.h"
#include "diagnostics/rich_text.h"
#include "engine/node.h"
#include "support/test_player.h"

namespace {

TEST(FpsCounter, RefusesIntervalsOfZeroOrLess) {
  // Zero is the boundary case and -0.5 stands for the negative ones. ADD_FAILURE is reached only
  // if the constructor returns normally; an exception of another type would pass the catch and
  // fail the test.
  for (float interval : {0.0f, -0.5f}) {
    try {
      FpsCounter c(interval);
      ADD_FAILURE() << "interval " << interval << " accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "Update interval is invalid.");
    }
  }
}

TEST(FpsCounter, ReportsAtOnceThenOncePerIntervalOfRealTime) {
  FpsCounter c(0.5f);
  // One frame of 1/60 s gives 1 / (1/60) = 60 without waiting for the 0.5 s interval.
  c.Update(1 / 60.0f, 1 / 60.0f);
  EXPECT_NEAR(c.CurrentFps, 60.0f, 1e-3f) << "a new counter reports at its first update";
  // 20 frames of 25 ms, with the game paused (no scaled time): real time counts.
  int reports = 0;
  float last = c.CurrentFps;
  // 20 frames of 0.025 s add up to 0.5 s, one full interval, and 1 / 0.025 = 40 is the rate
  // expected at its end.
  for (int i = 0; i < 20; ++i) {
    c.Update(0, 0.025f);
    // A report is noticed by a change of value, which works here because the rate moves from 60 to
    // 40; a report that repeated the old value would not be counted.
    if (c.CurrentFps != last) ++reports, last = c.CurrentFps;
  }
  EXPECT_EQ(reports, 1) << "the next report comes 0.5 s later";
  EXPECT_NEAR(c.CurrentFps, 40.0f, 0.5f);
  c.Reset();
  EXPECT_EQ(c.CurrentFps, 0);
  EXPECT_EQ(c.frames, 0);
  EXPECT_EQ(c.timeLeft, 0);
}

TEST(FpsDisplay, MeasuresOverItsDelta) {
  testing_support::TestPlayer player;
  auto* d = engine::Node::Create("Fps")->AddComponent<FpsDisplay>();
  player->Step(59);
  EXPECT_EQ(d->frameRate, 0) << "less than a second so far";
  // 61 frames have now run, enough to pass the one-second mark at about 60 frames a second. The
  // count starts again after a report, so at most one frame may be left in it.
  player->Step(2);
  EXPECT_NEAR(d->frameRate, 60.0f, 1.0f);
  EXPECT_LT(d->frameCount, 2);
}

TEST(DebugFloatWindow, LabelAndDefaults) {
  EXPECT_EQ(DebugFloatWindow::FpsLabel(60), "<color=#ffffffff><b>FPS: 60.00</b></color>");
  // The label keeps two decimals: 59.994 becomes 59.99, and a whole 60 is still written as 60.00.
  EXPECT_EQ(DebugFloatWindow::FpsLabel(59.994f), "<color=#ffffffff><b>FPS: 59.99</b></color>");
  DebugFloatWindow w;
  EXPECT_EQ(w.iconRect, (engine::Rect{10, 10, 60, 60}));
  EXPECT_EQ(w.windowRect, (engine::Rect{10, 10, 640, 480}));
  EXPECT_EQ(w.windowScale, 1);
  EXPECT_EQ(w.dragRect.height, 25);
  EXPECT_EQ(w.fpsCounter.updateInterval, 0.5f);
}

TEST(RichText, TagsAreStrippedAndTheColourKept) {
  // Six hex digits give an opaque colour (ff8000 is 255, 128, 0 with alpha 255). A colour tag with
  // bad digits is still removed but sets no colour, while a lone "<" or an unknown tag stays in
  // the text.
  struct Case {
    const char* in;
    const char* text;
    bool coloured;
    engine::Rgba32 colour;
  } cases[] = {
      {"<color=#ffffffff><b>FPS: 60.00</b></color>", "FPS: 60.00", true, {255, 255, 255, 255}},
      {"<b>DEBUGGER</b>", "DEBUGGER", false, {}},
      {"<color=#ff8000>warm</color>", "warm", true, {255, 128, 0, 255}},
      {"a < b <unknown>", "a < b <unknown>", false, {}},
      {"<color=#zz>x", "x", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    const diagnostics::PlainLabel l = diagnostics::StripRichText(c.in);
    EXPECT_EQ(l.text, c.text);
    // Fatal on a mismatch, since the colour is dereferenced below when the case expects one.
    ASSERT_EQ(l.color.has_value(), c.coloured);
    if (c.coloured) {
      EXPECT_EQ(*l.color, c.colour);
    }
  }
}

}  // namespace
