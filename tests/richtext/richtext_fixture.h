#pragma once
// A headless screen whose atlas manager serves the demo's HUD atlases (packed
// by bcpack's atlas build), with an emoticon table filled in code, for the
// rich-text tests.
#include <string>
#include <vector>

#include "ui/richtext/rich_text.h"
#include "ui_fixture.h"

namespace richtexttest {

// Emoticon 1 twinkles between the star (0.1 s) and the gem (0.2 s); emoticon
// 2 is the crown alone.
inline constexpr int kTwinkle = 1;
inline constexpr int kCrown = 2;

class RichTextTest : public uitest::UiTest {
 protected:
  explicit RichTextTest(int width = 480, int height = 160);
  ~RichTextTest() override;

  // A rich label of w x h at (x, y) from the screen's centre, top-left aligned.
  richtext::RichText* AddRich(const std::string& name, const std::string& markup, float x, float y, float w, float h,
                              int size = 16, engine::Node* parent = nullptr);
  // A point of a label's rectangle space on the screen (the canvas is unscaled).
  engine::Vec2 ScreenOf(richtext::RichText* label, engine::Vec2 local) const;
  int32_t SpriteId(const std::string& name) const;

  rendertest::LogRecorder log;
};

}  // namespace richtexttest
