/*
 * Turns a string into placed glyph quads and measures it. LayoutText decodes the text, resolves
 * rich text tags into styled characters, has the font prepare them, breaks them into lines and
 * then places glyphs, inline boxes and caret stops. Text runs that layout to fill its mesh and
 * again to find its preferred size. It remembers the inputs of its last results, so that unchanged
 * text can be recognised. Positions use a y axis that points up, and byte indices refer to the
 * source string.
 */
#include "engine/ui/text.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/log.h"
#include "engine/node.h"
#include "engine/render/texture.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_resources.h"
#include "engine/utf8.h"

namespace engine::ui {
namespace {

// One visible character with its tags already resolved, so the layout steps need no knowledge of
// markup.
struct Styled {
  char32_t ch;
  int size;
  FontStyle style;
  Rgba32 color;
  // Where the character starts in the source string, tags included, so that carets map back to the
  // original text.
  size_t byteIndex;
  int box;  // index of the inline box it stands for, or -1
};

// Takes six or eight hex digits after an optional '#': "#ff8000" gives 255, 128, 0 with alpha 255.
// Anything else, colour names included, fails and leaves out untouched.
bool ParseColor(const std::string& v, Rgba32& out) {
  std::string s = v;
  if (!s.empty() && s[0] == '#') s = s.substr(1);
  if (s.size() != 6 && s.size() != 8) return false;
  unsigned vals[4] = {0, 0, 0, 255};
  for (size_t i = 0; i < s.size() / 2; ++i) {
    unsigned x = 0;
    for (size_t k = 0; k < 2; ++k) {
      const char c = s[i * 2 + k];
      const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (d < 0) return false;
      x = x * 16 + static_cast<unsigned>(d);
    }
    vals[i] = x;
  }
  out = {static_cast<uint8_t>(vals[0]), static_cast<uint8_t>(vals[1]), static_cast<uint8_t>(vals[2]), static_cast<uint8_t>(vals[3])};
  return true;
}

// Decodes UTF-8 with byte positions; malformed bytes become U+FFFD.
void Decode(const std::string& s, std::vector<std::pair<char32_t, size_t>>& out) {
  out.clear();
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the sequence length; 0 marks a byte that cannot start one,
    // such as a stray continuation byte.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1f) : n == 3 ? (c & 0x0f) : (c & 0x07);
    bool ok = n > 0 && i + n <= s.size();
    for (size_t k = 1; ok && k < n; ++k) {
      const unsigned char cc = static_cast<unsigned char>(s[i + k]);
      // Following bytes must begin with the bits 10 and add six bits. E2 82 AC starts as 2,
      // becomes 0x82 and then 0x20AC, the euro sign.
      if ((cc >> 6) != 2) ok = false;
      else cp = (cp << 6) | (cc & 0x3f);
    }
    if (!ok) {
      out.push_back({0xFFFD, i});
      // Skipping a single byte lets decoding pick up again at the next valid character.
      ++i;
      continue;
    }
    out.push_back({cp, i});
    i += n;
  }
}

// Splits rich text into styled characters; unknown or unclosed tags stay text.
void Style(const TextLayoutInput& in, std::vector<Styled>& out) {
  thread_local std::vector<std::pair<char32_t, size_t>> cps;
  Decode(in.text, cps);
  out.clear();
  // The bottom entry is the component's own setting. Closing tags pop just what a tag pushed, so a
  // surplus closing tag counts as unknown and is shown as text.
  std::vector<Rgba32> colors{in.color};
  std::vector<int> sizes{in.fontSize};
  // Counters rather than flags, so nested bold or italic ends with its outermost closing tag.
  int bold = 0, italic = 0;
  size_t boxes = 0;
  for (size_t i = 0; i < cps.size(); ++i) {
    if (in.richText && cps[i].first == '<') {
      size_t j = i + 1;
      std::string tag;
      while (j < cps.size() && cps[j].first != '>' && cps[j].first < 0x80 && tag.size() < 32) tag += static_cast<char>(cps[j++].first);
      if (j < cps.size() && cps[j].first == '>') {
        // A size tag needs one to three digits, which keeps std::stoi in range; the result is held
        // to 1..512, so "size=600" gives 512.
        bool known = true;
        Rgba32 c;
        if (tag.rfind("color=", 0) == 0 && ParseColor(tag.substr(6), c)) colors.push_back(c);
        else if (tag == "/color" && colors.size() > 1) colors.pop_back();
        else if (tag.rfind("size=", 0) == 0 && tag.size() > 5 && tag.size() < 9 &&
                 std::all_of(tag.begin() + 5, tag.end(), ::isdigit))
          sizes.push_back(std::clamp(std::stoi(tag.substr(5)), 1, 512));
        else if (tag == "/size" && sizes.size() > 1) sizes.pop_back();
        else if (tag == "b") ++bold;
        else if (tag == "/b" && bold > 0) --bold;
        else if (tag == "i") ++italic;
        else if (tag == "/i" && italic > 0) --italic;
        else known = false;
        if (known) {
          // Jumps to the '>', so a known tag yields no character. An unknown one falls through,
          // and its '<' and the rest are output as text.
          i = j;
          continue;
        }
      }
    }
    int style = static_cast<int>(in.fontStyle);
    // Tags add to the component's style and cannot remove it: bold is bit 1, italic bit 2.
    if (bold) style |= 1;
    if (italic) style |= 2;
    // Placeholder characters take the inline boxes in order. Once the boxes run out, a further
    // placeholder is treated as an ordinary character.
    const int box = cps[i].first == kInlineBoxChar && boxes < in.inlineBoxes.size() ? static_cast<int>(boxes++) : -1;
    out.push_back({cps[i].first, sizes.back(), static_cast<FontStyle>(style), colors.back(), cps[i].second, box});
  }
}

// East Asian ranges, such as ideographs, kana and Hangul syllables, where a line may break between
// characters without a space.
bool IsBreakableAnywhere(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x3000 && c <= 0x303F);
}

}  // namespace

// Works in fixed stages: style, request from the atlas, break, count the lines that fit, place.
// The output's vectors are cleared but keep their storage, so a reused result saves allocations.
// An unusable font or empty text leaves the result empty with zero lines.
void LayoutText(const TextLayoutInput& in, TextLayoutResult& out) {
  out.glyphs.clear();
  out.boxes.clear();
  out.stops.clear();
  out.lines.clear();
  out.lineCount = 0;
  out.width = out.height = 0;
  out.missingCharacters = false;
  if (!in.font || !in.font->valid() || in.text.empty()) return;
  thread_local std::vector<Styled> chars;
  Style(in, chars);
  // Ask the atlas for every size and style used.
  thread_local std::string utf8;
  // Groups neighbours of equal size and style into one request. This must come before the advances
  // are read below, since those come from the font's information on prepared characters.
  for (size_t i = 0; i < chars.size();) {
    size_t j = i;
    utf8.clear();
    while (j < chars.size() && chars[j].size == chars[i].size && chars[j].style == chars[i].style) {
      // An inline box takes its space from its own width, so its placeholder needs no glyph.
      if (chars[j].box < 0) AppendUtf8(utf8, chars[j].ch);
      ++j;
    }
    if (!in.font->RequestCharactersInTexture(utf8, chars[i].size, chars[i].style)) out.missingCharacters = true;
    i = j;
  }
  // Break into lines.
  struct Line {
    size_t begin, end;  // [begin, end) of chars
    float width;
    int maxSize;
    float boxHeight;  // the tallest inline box on the line
  };
  thread_local std::vector<Line> lines;
  lines.clear();
  const bool wrap = in.horizontalOverflow == HorizontalWrapMode::Wrap;
  const float maxWidth = in.rect.width;
  CharacterInfo info;
  auto advance = [&](const Styled& s) {
    if (s.box >= 0) return in.inlineBoxes[static_cast<size_t>(s.box)].width;
    if (s.ch == '\n') return 0.0f;
    return in.font->GetCharacterInfo(s.ch, info, s.size, s.style) ? static_cast<float>(info.advance) : 0.0f;
  };
  size_t lineStart = 0;
  float width = 0;
  // SIZE_MAX means the current line has no break point yet.
  size_t lastBreak = SIZE_MAX;  // index after which the line may break
  float widthAtBreak = 0;
  int maxSize = in.fontSize;
  float boxHeight = 0;
  auto boxHeightOf = [&](const Styled& s) { return s.box >= 0 ? in.inlineBoxes[static_cast<size_t>(s.box)].height : 0.0f; };
  // Ends the line before `end` and starts an empty one at `next`.
  auto breakLine = [&](size_t end, size_t next) {
    lines.push_back({lineStart, end, width, maxSize, boxHeight});
    lineStart = next;
    width = 0;
    lastBreak = SIZE_MAX;
    maxSize = in.fontSize;
    boxHeight = 0;
  };
  for (size_t i = 0; i < chars.size(); ++i) {
    const Styled& s = chars[i];
    if (s.ch == '\n') {
      // The newline belongs to neither line. Text ending in one thus gets an empty last line.
      breakLine(i, i + 1);
      continue;
    }
    const float a = advance(s);
    // A small tolerance absorbs rounding. The test on lineStart keeps a line's first character on
    // it even when it is wider than the rectangle, which would otherwise leave an empty line.
    // Example: width 50, ten per character, "aaa bbbb". The second b would reach 60, so the line
    // is cut after the space, loses it, and ends as "aaa" with width 30; the first b moves down
    // and the second brings the new line to 20.
    if (wrap && width + a > maxWidth + 0.01f && i > lineStart) {
      if (s.ch == ' ') {
        // A space at the break point is dropped.
        breakLine(i, i + 1);
        continue;
      }
      // Prefers the last break point; a word too long for the line is cut before the current
      // character.
      size_t cut = lastBreak != SIZE_MAX && lastBreak > lineStart ? lastBreak : i;
      float cutWidth = cut == i ? width : widthAtBreak;
      size_t endVisible = cut;
      // Drop the trailing space of a word break.
      float w = cutWidth;
      if (cut != i && endVisible > lineStart && chars[endVisible - 1].ch == ' ') {
        w -= advance(chars[endVisible - 1]);
        --endVisible;
      }
      // Measured again over what stays, since boxHeight may include a box that moves to the next
      // line.
      float cutBoxHeight = 0;
      for (size_t k = lineStart; k < endVisible; ++k) cutBoxHeight = std::max(cutBoxHeight, boxHeightOf(chars[k]));
      lines.push_back({lineStart, endVisible, w, maxSize, cutBoxHeight});
      lineStart = cut;
      width = 0;
      maxSize = in.fontSize;
      boxHeight = 0;
      // Takes up the characters already passed but now moved down; there are none when the cut is
      // at i.
      for (size_t k = cut; k < i; ++k) {
        width += advance(chars[k]);
        maxSize = std::max(maxSize, chars[k].size);
        boxHeight = std::max(boxHeight, boxHeightOf(chars[k]));
      }
      lastBreak = SIZE_MAX;
    }
    width += a;
    maxSize = std::max(maxSize, s.size);
    boxHeight = std::max(boxHeight, boxHeightOf(s));
    if (s.ch == ' ' || IsBreakableAnywhere(s.ch) || s.box >= 0) {
      // The width includes the space itself, which is why a cut here subtracts its advance again.
      lastBreak = i + 1;
      widthAtBreak = width;
    } else if (i + 1 < chars.size() && (IsBreakableAnywhere(chars[i + 1].ch) || chars[i + 1].box >= 0)) {
      // Allows a break before such a character or box too, so Latin text followed by an ideograph
      // can part there.
      lastBreak = i + 1;
      widthAtBreak = width;
    }
  }
  // The last line has no break to end it, so it is added here, even when empty.
  lines.push_back({lineStart, chars.size(), width, maxSize, boxHeight});

  // A line is as high as its font, or as its tallest box.
  auto contentHeight = [&](const Line& line) {
    return std::max(static_cast<float>(in.font->lineHeight(line.maxSize)), line.boxHeight);
  };
  // Line heights, and the lines that fit when truncating.
  float total = 0;
  size_t shown = 0;
  for (size_t l = 0; l < lines.size(); ++l) {
    const float lh = contentHeight(lines[l]) * (l == 0 ? 1.0f : in.lineSpacing);
    // Whole lines are dropped: in a height of 50, lines of 20 fit twice, as a third would reach
    // 60. Half a unit of overshoot is tolerated.
    if (in.verticalOverflow == VerticalWrapMode::Truncate && total + lh > in.rect.height + 0.5f && l > 0) break;
    // When not even the first line fits, nothing is shown.
    if (in.verticalOverflow == VerticalWrapMode::Truncate && l == 0 && lh > in.rect.height + 0.5f) break;
    total += lh;
    ++shown;
  }
  out.lineCount = static_cast<int>(shown);
  out.height = total;
  const float fx = AnchorFractionX(in.alignment), fy = AnchorFractionY(in.alignment);
  // A fraction of 0 starts the block at the top edge, and 1 puts its end on the bottom edge.
  float top = in.rect.yMax() - (in.rect.height - total) * fy;
  float y = top;
  for (size_t l = 0; l < shown; ++l) {
    const Line& line = lines[l];
    const float content = contentHeight(line);
    const float lh = content * (l == 0 ? 1.0f : in.lineSpacing);
    // Extra spacing goes above a line. With content 20 and spacing 1.5 the step is 30, so the
    // line's top lies 10 below the previous bottom.
    const float lineTop = y - (l == 0 ? 0 : lh - content);
    // Text beside a taller box is centred on the line, as the box is.
    const float fontExtra = content - static_cast<float>(in.font->lineHeight(line.maxSize));
    // A font line of 20 beside a box of 30 leaves 10 over, so the text moves down by 5.
    const float baseline = lineTop - fontExtra * 0.5f - static_cast<float>(in.font->ascent(line.maxSize));
    y -= lh;
    out.lines.push_back({lineTop, lineTop - content, baseline});
    out.width = std::max(out.width, line.width);
    float x = in.rect.x + (in.rect.width - line.width) * fx;
    for (size_t i = line.begin; i < line.end; ++i) {
      const Styled& s = chars[i];
      if (s.box >= 0) {
        const InlineBox& b = in.inlineBoxes[static_cast<size_t>(s.box)];
        // Centres the box in the line: content 30 and box height 20 put its bottom 25 and its top
        // 5 below the line's top.
        const float x0 = std::round(x), y0 = std::round(lineTop - (content + b.height) * 0.5f);
        out.boxes.push_back({s.box, x0, y0, x0 + b.width, y0 + b.height, static_cast<int>(l), s.byteIndex});
        if (in.caretStops) out.stops.push_back({s.byteIndex, x0, b.width, static_cast<int>(l)});
        x += b.width;
        continue;
      }
      if (!in.font->GetCharacterInfo(s.ch, info, s.size, s.style)) continue;
      // Added before the size test below, so characters without ink, such as spaces, still get a
      // caret stop.
      if (in.caretStops) out.stops.push_back({s.byteIndex, std::round(x), static_cast<float>(info.advance), static_cast<int>(l)});
      if (info.glyphWidth() > 0 && info.glyphHeight() > 0) {
        TextGlyph g;
        g.ch = s.ch;
        // Rounds just the drawn position; x keeps its fraction, so rounding errors do not add up
        // along the line.
        g.x0 = std::round(x) + static_cast<float>(info.minX);
        g.x1 = std::round(x) + static_cast<float>(info.maxX);
        g.y0 = std::round(baseline) + static_cast<float>(info.minY);
        g.y1 = std::round(baseline) + static_cast<float>(info.maxY);
        g.uv[0] = info.uvBottomLeft;
        g.uv[1] = info.uvTopLeft;
        g.uv[2] = info.uvTopRight;
        g.uv[3] = info.uvBottomRight;
        g.color = s.color;
        g.line = static_cast<int>(l);
        g.byteIndex = s.byteIndex;
        out.glyphs.push_back(g);
      }
      x += static_cast<float>(info.advance);
    }
  }
}

std::shared_ptr<Texture2D> Text::mainTexture() const { return font ? font->texture() : nullptr; }

TextLayoutInput Text::Input(const Rect& r) const {
  TextLayoutInput in;
  in.text = text;
  in.font = font.get();
  // A size of zero or less falls back to 14.
  in.fontSize = fontSize > 0 ? fontSize : 14;
  in.fontStyle = fontStyle;
  in.lineSpacing = lineSpacing;
  in.alignment = alignment;
  in.horizontalOverflow = horizontalOverflow;
  in.verticalOverflow = verticalOverflow;
  in.richText = supportRichText;
  in.color = ToColor32(color);
  in.rect = r;
  return in;
}

void Text::OnPopulateMesh(VertexHelper& vh) {
  RectTransform* rt = rectTransform();
  if (!rt) return;
  // Stored in the member, so later calls and comparisons use the same font.
  if (!font) font = UiResources::Default().DefaultFont();
  if (!font || !font->valid()) {
    // Warns once per component, and not for empty text, which would draw nothing anyway.
    if (!loggedNoFont_ && !text->empty()) {
      platform_log::Write(LogLevel::Warning, "Text '" + node()->name() + "' has no font; it draws nothing");
      loggedNoFont_ = true;
    }
    return;
  }
  LayoutText(Input(rt->rect()), layout_);
  for (const TextGlyph& g : layout_.glyphs) {
    // Corners run bottom left, top left, top right, bottom right, matching the order LayoutText
    // fills uv in.
    const UIVertex q[4] = {{{g.x0, g.y0, 0}, g.color, g.uv[0]},
                           {{g.x0, g.y1, 0}, g.color, g.uv[1]},
                           {{g.x1, g.y1, 0}, g.color, g.uv[2]},
                           {{g.x1, g.y0, 0}, g.color, g.uv[3]}};
    vh.AddQuad(q);
  }
}

void Text::Remember(Built& b) const {
  if (b.text != text) b.text = text;  // keeps the storage when equal
  b.font = font.get();
  // A rebuilt atlas may move glyphs and make stored texture coordinates stale, so the count is
  // part of the comparison; -1 stands for no font.
  b.rebuilds = font ? font->atlasRebuildCount() : -1;
  b.size = fontSize;
  b.style = fontStyle;
  b.lineSpacing = lineSpacing;
  b.alignment = alignment;
  b.h = horizontalOverflow;
  b.v = verticalOverflow;
  b.rich = supportRichText;
}

// Must compare the same fields that Remember stores. The rectangle is not among them, which is why
// preferredSize checks the width itself.
bool Text::Same(const Built& b) const {
  return b.text == text && b.font == font.get() && b.rebuilds == (font ? font->atlasRebuildCount() : -1) &&
         b.size == fontSize && b.style == fontStyle && b.lineSpacing == lineSpacing && b.alignment == alignment &&
         b.h == horizontalOverflow && b.v == verticalOverflow && b.rich == supportRichText;
}

bool Text::ContentChanged() { return !Same(built_); }
void Text::ContentBuilt() { Remember(built_); }

// Lays the text out twice on a cache miss, so the saved result is returned as long as the inputs
// and the width are the same. It is zero without a usable font or a rectangle.
Vec2 Text::preferredSize() {
  RectTransform* rt = rectTransform();
  if (!font) font = UiResources::Default().DefaultFont();
  if (!font || !font->valid() || !rt) return {0, 0};
  const Rect r = rt->rect();
  if (Same(preferredFor_) && preferredWidthFor_ == r.width) return preferred_;
  // Width: one unwrapped line per paragraph; height: wrapped at the current width.
  TextLayoutInput in = Input({0, 0, r.width, 1e6f});
  // The height has to come out in full, even for a text that truncates when drawn.
  in.verticalOverflow = VerticalWrapMode::Overflow;
  in.horizontalOverflow = HorizontalWrapMode::Overflow;
  LayoutText(in, measure_);
  // Rounded up, so that a rectangle given this width does not wrap the text for want of a
  // fraction.
  const float w = std::ceil(measure_.width);
  // The second pass uses the component's own wrapping, since the height depends on where lines
  // break at the current width.
  in.horizontalOverflow = horizontalOverflow;
  LayoutText(in, measure_);
  preferred_ = {w, std::ceil(measure_.height)};
  Remember(preferredFor_);
  preferredWidthFor_ = r.width;
  return preferred_;
}

}  // namespace engine::ui
