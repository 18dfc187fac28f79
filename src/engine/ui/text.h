#pragma once
// Text: a label drawn from a dynamic font's glyph atlas, with alignment,
// wrapping, overflow, line spacing and the rich-text tags <color=#rrggbb>,
// <size=n>, <b> and <i>. The layout also places inline boxes (room for
// pictures drawn by others, such as the sprites of rich labels).
#include <memory>
#include <string>
#include <vector>

#include "engine/fonts/font.h"
#include "engine/render/rect.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"

namespace engine::ui {

enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };
enum class VerticalWrapMode { Truncate = 0, Overflow = 1 };

// One laid-out glyph: its quad in rectangle space and its atlas corners.
struct TextGlyph {
  char32_t ch;
  float x0, y0, x1, y1;
  Vec2 uv[4];  // bottom-left, top-left, top-right, bottom-right
  Rgba32 color;
  int line;
  size_t byteIndex;  // where the character starts in the plain text
};

// Room on a line for something drawn apart: each U+FFFC character of the text
// takes the next box, as wide as the box and at least as high.
struct InlineBox {
  float width = 0, height = 0;
};
inline constexpr char32_t kInlineBoxChar = 0xFFFC;

// Where a laid-out box landed, in rectangle space.
struct TextBoxPlace {
  int box;  // index into TextLayoutInput::inlineBoxes
  float x0, y0, x1, y1;
  int line;
  size_t byteIndex;
};

// The pen position of one laid-out character (spaces and boxes included):
// where a caret before it stands.
struct TextCaretStop {
  size_t byteIndex;
  float x, advance;
  int line;
};

// One shown line, in rectangle space.
struct TextLineBox {
  float top, bottom, baseline;
};

struct TextLayoutInput {
  std::string text;
  Font* font = nullptr;
  int fontSize = 14;
  FontStyle fontStyle = FontStyle::Normal;
  float lineSpacing = 1;
  TextAnchor alignment = TextAnchor::UpperLeft;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
  bool richText = true;
  Rgba32 color{255, 255, 255, 255};
  Rect rect;
  std::vector<InlineBox> inlineBoxes;
  bool caretStops = false;  // fill TextLayoutResult::stops
};

struct TextLayoutResult {
  std::vector<TextGlyph> glyphs;
  std::vector<TextBoxPlace> boxes;
  std::vector<TextCaretStop> stops;
  std::vector<TextLineBox> lines;
  int lineCount = 0;
  float width = 0, height = 0;  // extent of the laid-out lines
  bool missingCharacters = false;
};

// Lays the text out in the rectangle (no rectangle width limit when
// horizontal overflow is allowed).
void LayoutText(const TextLayoutInput& in, TextLayoutResult& out);

class Text : public Graphic {
 public:
  const char* TypeName() const override { return "Text"; }

  Watched<std::string> text{this};
  // None uses the default font of UiResources; a font that failed to load
  // (a template named one that does not exist) draws nothing.
  Watched<std::shared_ptr<Font>> font{this};
  Watched<int> fontSize{this, 14};
  Watched<FontStyle> fontStyle{this, FontStyle::Normal};
  Watched<float> lineSpacing{this, 1};
  Watched<TextAnchor> alignment{this, TextAnchor::UpperLeft};
  Watched<HorizontalWrapMode> horizontalOverflow{this, HorizontalWrapMode::Wrap};
  Watched<VerticalWrapMode> verticalOverflow{this, VerticalWrapMode::Truncate};
  Watched<bool> supportRichText{this, true};

  std::shared_ptr<Font> atlasFont() const override { return font; }

  std::shared_ptr<Texture2D> mainTexture() const override;
  void OnPopulateMesh(VertexHelper& vh) override;
  Vec2 preferredSize() override;
  float preferredWidth() { return preferredSize().x; }
  float preferredHeight() { return preferredSize().y; }
  // The glyphs of the last build (the input field places its caret by them).
  const TextLayoutResult& layout() const { return layout_; }

 protected:
  bool ContentChanged() override;
  void ContentBuilt() override;
  // The layout input of the label's fields for a rectangle.
  TextLayoutInput Input(const Rect& r) const;

 private:
  struct Built {
    std::string text;
    Font* font = nullptr;
    int rebuilds = -1, size = 0;
    FontStyle style = FontStyle::Normal;
    float lineSpacing = 0;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode h = HorizontalWrapMode::Wrap;
    VerticalWrapMode v = VerticalWrapMode::Truncate;
    bool rich = true;
    bool operator==(const Built&) const = default;
  };
  bool Same(const Built& b) const;
  void Remember(Built& b) const;
  Built built_, preferredFor_;
  float preferredWidthFor_ = -1;
  Vec2 preferred_{-1, -1};
  TextLayoutResult layout_, measure_;
  bool loggedNoFont_ = false;
};

}  // namespace engine::ui
