#pragma once
// TextGradientColor: gives every glyph of the text on its node its own
// vertical gradient, `topColor` at the glyph's top edge to `bottomColor` at
// its bottom edge. The text's alpha multiplies the gradient's, so a fading
// label keeps fading.
#include <vector>

#include "engine/ui/graphic.h"

class TextGradientColor : public engine::ui::BaseMeshEffect {
 public:
  const char* TypeName() const override { return "TextGradientColor"; }
  engine::Watched<engine::Rgba32> topColor{this, {255, 255, 255, 255}};
  engine::Watched<engine::Rgba32> bottomColor{this, {0, 0, 0, 255}};
  void ModifyMesh(engine::ui::VertexHelper& vh) override;
  bool Changed() override;

 private:
  std::vector<engine::ui::UIVertex> stream_;  // reused between rebuilds
  engine::Rgba32 seenTop_{}, seenBottom_{};
};
