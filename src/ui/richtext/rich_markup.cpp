/*
 * Converts bracket markup into display text with inline colour tags, plus lists of objects, links
 * and unresolved tags. Reader walks the source once from left to right: Run handles escapes and
 * plain bytes and hands each "[" to Tag, which picks a reader by the character after it. A tag
 * reader returns the position after the tag, or its start position to have the bracket shown as
 * typed. Output goes through Copy and Inject, which keep one source offset per display byte. The
 * colour depth is shared by plain colour tags and links.
 */
#include "ui/richtext/rich_markup.h"

#include <algorithm>
#include <cstdio>

namespace richtext {
namespace {

constexpr std::string_view kObjectChar = "\xEF\xBF\xBC";       // U+FFFC: an inline object
constexpr std::string_view kReplacementChar = "\xEF\xBF\xBD";  // U+FFFD
constexpr int32_t kNumberCap = 1000000;  // numbers saturate here
constexpr float kMaxObjectSize = 1024;   // pixels; larger requested sizes are cut

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Returns -1 for a character that is not a hex digit, which ReadColour uses to reject the tag.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Holds references to the lookup and the result, so both must outlive it. It appends to the result
// and expects it to be empty at the start.
class Reader {
 public:
  Reader(std::string_view s, const MarkupLookup& lookup, engine::Rgba32 linkColor, MarkupResult& out)
      : s_(s), lookup_(lookup), linkColor_(linkColor), out_(out) {}

  // Each branch moves p forward, so the loop ends. Colours still open at the end are closed with
  // the source length as their offset.
  void Run() {
    const size_t L = s_.size();
    for (size_t p = 0; p < L;) {
      const char c = s_[p];
      if (s_.compare(p, kObjectChar.size(), kObjectChar) == 0) {
        // Typed object characters would take the boxes of real objects.
        Inject(kReplacementChar, p);
        p += kObjectChar.size();
      } else if (c == '\\' && p + 1 < L && s_[p + 1] == 'n') {
        Inject("\n", p);
        p += 2;
      } else if (c == '\\' && p + 1 < L && s_[p + 1] == '\\') {
        // An escaped backslash yields one backslash and skips both, so a following "n" is plain
        // text and not a line break.
        Copy(p, 1);
        p += 2;
      } else if (c == '[') {
        // An unchanged position means no tag was taken. Just the bracket is copied then, and the
        // characters after it are read as usual.
        const size_t end = Tag(p);
        if (end > p) {
          p = end;
        } else {
          Copy(p, 1);
          ++p;
        }
      } else {
        Copy(p, 1);
        ++p;
      }
    }
    while (depth_ > 0) Pop(L);
  }

 private:
  // Past the end this gives a null character, which matches no character of a tag, so the tag
  // tests can look ahead without checking bounds.
  char At(size_t i) const { return i < s_.size() ? s_[i] : '\0'; }
  size_t Find(char c, size_t from) const { return from < s_.size() ? s_.find(c, from) : std::string_view::npos; }

  // Source bytes map to their own offsets. Multi-byte characters pass through byte by byte.
  void Copy(size_t from, size_t n) {
    out_.display.append(s_.substr(from, n));
    for (size_t i = 0; i < n; ++i) out_.sourceOfDisplay.push_back(static_cast<uint32_t>(from + i));
  }
  // Inserted text has no source of its own, so all its bytes map to the one offset given.
  void Inject(std::string_view text, size_t at) {
    out_.display.append(text);
    out_.sourceOfDisplay.insert(out_.sourceOfDisplay.end(), text.size(), static_cast<uint32_t>(at));
  }
  // The formatted tag takes 17 characters and a terminator, which fits the buffer.
  void Push(engine::Rgba32 c, size_t at) {
    char tag[24];
    std::snprintf(tag, sizeof tag, "<color=#%02x%02x%02x%02x>", c.r, c.g, c.b, c.a);
    Inject(tag, at);
    ++depth_;
  }
  // A pop with nothing to close is ignored, which keeps the opening and closing tags written here
  // balanced.
  void Pop(size_t at) {
    if (depth_ <= floor_) return;
    Inject("</color>", at);
    --depth_;
  }

  // Three-digit decimal components from `at`; false unless all are digits.
  bool Components(size_t at, int count, int (&v)[4]) const {
    for (int i = 0; i < count * 3; ++i)
      if (!IsDigit(At(at + static_cast<size_t>(i)))) return false;
    for (int k = 0; k < count; ++k) {
      const size_t q = at + static_cast<size_t>(k) * 3;
      // Three digits can reach 999, so "300" becomes 255 before the value is narrowed to a byte.
      v[k] = std::min((At(q) - '0') * 100 + (At(q + 1) - '0') * 10 + (At(q + 2) - '0'), 255);
    }
    return true;
  }

  // A colour tag at p, in any of its forms, read without applying it.
  struct ColourOp {
    size_t end = 0;  // 0: no colour tag
    bool pop = false;
    engine::Rgba32 colour;
  };
  // A tag must end at or before limit. The result has end 0 when no form matches, and nothing is
  // written, so Link can use this to look ahead.
  ColourOp ReadColour(size_t p, size_t limit) const {
    auto fits = [&](size_t n) { return p + n <= limit; };
    const char d = At(p + 1);
    if (fits(4) && At(p + 2) == '#' && d == '0' && At(p + 3) == ']') return {p + 4, true, {}};
    int v[4] = {0, 0, 0, 255};
    // The four-component form puts alpha first: "[1#255128000064]" is alpha 255, red 128, green 0,
    // blue 64.
    if (fits(16) && At(p + 2) == '#' && d == '1' && At(p + 15) == ']' && Components(p + 3, 4, v))
      return {p + 16, false, {static_cast<uint8_t>(v[1]), static_cast<uint8_t>(v[2]), static_cast<uint8_t>(v[3]), static_cast<uint8_t>(v[0])}};
    if (fits(13) && At(p + 2) == '#' && d == '2' && At(p + 12) == ']' && Components(p + 3, 3, v))
      return {p + 13, false, {static_cast<uint8_t>(v[0]), static_cast<uint8_t>(v[1]), static_cast<uint8_t>(v[2]), 255}};
    if (fits(3) && d == '-' && At(p + 2) == ']') return {p + 3, true, {}};
    // Six hex digits give an opaque colour: "[ff8000]" reads as 15 * 16 + 15 = 255, 8 * 16 + 0 =
    // 128 and 0.
    if (fits(8) && At(p + 7) == ']') {
      int h[6];
      for (int i = 0; i < 6; ++i)
        if ((h[i] = HexValue(At(p + 1 + static_cast<size_t>(i)))) < 0) return {};
      return {p + 8, false, {static_cast<uint8_t>(h[0] * 16 + h[1]), static_cast<uint8_t>(h[2] * 16 + h[3]),
                             static_cast<uint8_t>(h[4] * 16 + h[5]), 255}};
    }
    return {};
  }
  // Applies the colour tag at p; the position after it, or p.
  size_t ColourTag(size_t p, size_t limit) {
    const ColourOp op = ReadColour(p, limit);
    if (op.end == 0) return p;
    if (op.pop) Pop(p);
    else Push(op.colour, p);
    return op.end;
  }

  // "id;width;height]" from `from`: up to three numbers, the rest ignored;
  // false on any other character, on no number at all, or without "]".
  bool Numbers(size_t from, int32_t (&n)[3], size_t& close) const {
    int index = 0;
    bool any = false;
    for (size_t q = from; q < s_.size(); ++q) {
      const char c = s_[q];
      if (IsDigit(c)) {
        // Capping after each digit keeps the next multiplication well inside 32 bits. "12;32]"
        // leaves 12, 32 and 0, so a number left out stays 0.
        if (index < 3) n[index] = std::min(n[index] * 10 + (c - '0'), kNumberCap);
        any = true;
      } else if (c == ';') {
        ++index;
      } else if (c == ']') {
        close = q;
        return any;
      } else {
        return false;
      }
    }
    return false;
  }

  // One object character goes into the display for each entry in objects, in the same order. The
  // entry records the source range from p up to, but not including, end.
  size_t Object(MarkupObject::Kind kind, int32_t id, float w, float h, size_t p, size_t end) {
    Inject(kObjectChar, p);
    out_.objects.push_back({kind, id, std::clamp(w, 0.0f, kMaxObjectSize), std::clamp(h, 0.0f, kMaxObjectSize), p, end});
    return end;
  }

  // Records the whole tag with its brackets, then returns p so that Run shows it as typed.
  size_t Unresolved(size_t p, size_t close) {
    out_.unresolved.emplace_back(s_.substr(p, close + 1 - p));
    return p;
  }

  // For "[7#shop;12]" at position 0 the text starts at 3, the ";" is at 7 and the "]" at 10,
  // giving the text "shop", the payload "12" and a source range of 0 to 11. A link without ";" has
  // an empty payload.
  size_t Link(size_t p) {
    const size_t start = p + 3;
    // The text runs to the first ";" or "]" outside the colour tags it may
    // hold; after a ";" the payload runs to the next "]".
    size_t textEnd = start;
    while (textEnd < s_.size() && s_[textEnd] != ';' && s_[textEnd] != ']') {
      // A colour tag is skipped whole, since its own "]" would otherwise end the link text.
      const size_t colour = s_[textEnd] == '[' ? ReadColour(textEnd, s_.size()).end : 0;
      textEnd = colour > 0 ? colour : textEnd + 1;
    }
    // An unterminated or empty link is rejected before anything is written, so Run can still show
    // it as typed.
    if (textEnd >= s_.size() || textEnd == start) return p;
    size_t close = textEnd;
    if (s_[textEnd] == ';') {
      close = Find(']', textEnd + 1);
      if (close == std::string_view::npos) return p;
    }
    MarkupLink link;
    link.payload.assign(s_.substr(textEnd + 1, close > textEnd ? close - textEnd - 1 : 0));
    link.sourceBegin = p;
    link.sourceEnd = close + 1;
    Push(linkColor_, p);
    const int outer = depth_;
    floor_ = outer;  // inside the link, pops stop at its own colour
    // Taken after the link's own colour tag is written, so the display range starts at the text.
    link.displayBegin = out_.display.size();
    for (size_t i = start; i < textEnd;) {
      if (s_[i] == '[') {
        // Just colour tags are read inside a link. Links therefore never nest, and a single floor
        // is enough.
        const size_t end = ColourTag(i, textEnd);
        if (end > i) {
          i = end;
          continue;
        }
      }
      link.text.push_back(s_[i]);
      Copy(i, 1);
      ++i;
    }
    link.displayEnd = out_.display.size();
    // Colours opened inside the link end with it.
    floor_ = outer - 1;
    while (depth_ > floor_) Pop(close);
    floor_ = 0;
    out_.links.push_back(std::move(link));
    return close + 1;
  }

  // Forms without "#" in third place can only be colours. The others are chosen by the character
  // before the "#".
  size_t Tag(size_t p) {
    if (At(p + 2) != '#' || p + 3 > s_.size()) return ColourTag(p, s_.size());
    int32_t n[3] = {0, 0, 0};
    size_t close = 0;
    engine::Vec2 size;
    switch (At(p + 1)) {
      case '0':
      case '1':
      case '2': return ColourTag(p, s_.size());
      case '4': {
        if (!Numbers(p + 3, n, close)) return p;
        if (!lookup_.spriteById || !lookup_.spriteById(n[0], size)) return Unresolved(p, close);
        // A width or height that is missing or 0 falls back to the size from the lookup:
        // "[4#12;32]" is sprite 12, 32 wide, with the looked-up height.
        return Object(MarkupObject::Kind::Sprite, n[0], n[1] > 0 ? n[1] : size.x, n[2] > 0 ? n[2] : size.y, p, close + 1);
      }
      case '5': {
        close = Find(']', p + 3);
        // An empty name is shown as typed and is not recorded as unresolved.
        if (close == std::string_view::npos || close == p + 3) return p;
        int32_t id = 0;
        if (!lookup_.spriteByName || !lookup_.spriteByName(std::string(s_.substr(p + 3, close - p - 3)), id, size))
          return Unresolved(p, close);
        return Object(MarkupObject::Kind::Sprite, id, size.x, size.y, p, close + 1);
      }
      case '6': {
        if (!Numbers(p + 3, n, close)) return p;
        if (!lookup_.emoticon || !lookup_.emoticon(n[0], size)) return Unresolved(p, close);
        return Object(MarkupObject::Kind::Emoticon, n[0], n[1] > 0 ? n[1] : size.x, n[2] > 0 ? n[2] : size.y, p, close + 1);
      }
      case '7': return Link(p);
      case '8': {
        // Reads width, "-", height: "[8#40-20]" reserves 40 by 20. A part without digits counts as
        // 0, and any other character rejects the tag.
        int32_t wh[2] = {0, 0};
        size_t q = p + 3;
        for (int part = 0; part < 2; ++part) {
          const char stop = part == 0 ? '-' : ']';
          for (; q < s_.size() && s_[q] != stop; ++q) {
            if (!IsDigit(s_[q])) return p;
            wh[part] = std::min(wh[part] * 10 + (s_[q] - '0'), kNumberCap);
          }
          if (q >= s_.size()) return p;
          ++q;
        }
        return Object(MarkupObject::Kind::Blank, 0, static_cast<float>(wh[0]), static_cast<float>(wh[1]), p, q);
      }
      default:
        // A tag this markup does not have: shown as typed.
        close = Find(']', p + 3);
        return close == std::string_view::npos ? p : Unresolved(p, close);
    }
  }

  std::string_view s_;
  const MarkupLookup& lookup_;
  engine::Rgba32 linkColor_;
  MarkupResult& out_;
  int depth_ = 0;  // colours opened and not yet closed
  int floor_ = 0;  // pops never close colours at or below this depth
};

}  // namespace

// Clears the five outputs first because Reader appends, so one result object can be reused between
// calls.
void ParseMarkup(std::string_view source, const MarkupLookup& lookup, engine::Rgba32 linkColor, MarkupResult& out) {
  out.display.clear();
  out.sourceOfDisplay.clear();
  out.objects.clear();
  out.links.clear();
  out.unresolved.clear();
  Reader(source, lookup, linkColor, out).Run();
}

}  // namespace richtext
