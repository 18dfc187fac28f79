#include "ui/text_gradient_color.h"

#include <algorithm>

void TextGradientColor::ModifyMesh(engine::ui::VertexHelper& vh) {
  if (!isActiveAndEnabled()) return;
  vh.GetUIVertexStream(stream_);
  // Six vertices per glyph quad. Which of the six are the top corners depends
  // on how the text wound its quads, so the top ones are found by height.
  for (size_t g = 0; g + 6 <= stream_.size(); g += 6) {
    float top = stream_[g].position.y, bottom = top;
    for (size_t k = g; k < g + 6; ++k) {
      top = std::max(top, stream_[k].position.y);
      bottom = std::min(bottom, stream_[k].position.y);
    }
    const float middle = (top + bottom) / 2;
    // The text's own alpha stays in: a label fading out fades with its gradient.
    for (size_t k = g; k < g + 6; ++k) {
      engine::Rgba32 c = stream_[k].position.y > middle ? topColor : bottomColor;
      c.a = static_cast<uint8_t>((c.a * stream_[k].color.a + 127) / 255);
      stream_[k].color = c;
    }
  }
  vh.AddUIVertexTriangleStream(stream_);
}

bool TextGradientColor::Changed() {
  const bool changed = !(seenTop_ == topColor) || !(seenBottom_ == bottomColor);
  seenTop_ = topColor;
  seenBottom_ = bottomColor;
  return changed;
}
