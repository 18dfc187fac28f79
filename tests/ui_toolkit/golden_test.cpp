// Pictures of the UI toolkit, compared with tests/golden.
#include <gtest/gtest.h>

#include "ui_fixture.h"

using namespace engine;
using namespace engine::ui;

namespace {

class UiGolden : public uitest::UiTest {};

TEST_F(UiGolden, NineSlicePanelWithAlignedAndWrappedText) {
  Image* panel = AddImage("Panel", 0, 0, 300, 164);
  panel->sprite = uitest::PanelSprite();
  panel->type = Image::Type::Sliced;
  struct Case {
    const char* text;
    TextAnchor anchor;
    float y;
  } cases[] = {{"Left 左对齐", TextAnchor::MiddleLeft, 56},
               {"Centre 居中", TextAnchor::MiddleCenter, 30},
               {"Right 右对齐", TextAnchor::MiddleRight, 4}};
  for (const Case& c : cases) {
    Text* t = AddText("Line", c.text, 0, c.y, 270, 24, 16, panel->node());
    t->alignment = c.anchor;
  }
  Text* wrapped = AddText("Wrapped", "A long line that wraps, 然后是一段会自动换行的中文文字。", 0, -46, 270, 60, 15,
                          panel->node());
  wrapped->alignment = TextAnchor::UpperCenter;
  wrapped->color = {1, 0.9f, 0.6f, 1};
  auto shot = RenderFrame();
  EXPECT_TRUE(rendertest::MatchesGolden(*shot, "ui_panel_text"));
}

}  // namespace
