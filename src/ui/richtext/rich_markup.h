#pragma once
// The markup of rich labels, read into what the text layout draws. It is the
// HUD's chat markup (colours "[ff0000]…[-]", "[1#AAARRRGGGBBB]", "[2#RRRGGGBBB]",
// "[0#]"; icons "[4#id;w;h]" and "[5#name]"; emoticons "[6#id;w;h]"; links
// "[7#text;payload]"; blank areas "[8#w-h]"; "\n" line breaks) beside the
// text's own "<color>", "<size>", "<b>" and "<i>" tags, which pass through.
//
// Unlike the HUD's parser, which yields glyph units, this one keeps where
// everything came from in the markup (an input field maps its caret through
// it) and the links' payloads, and shows what it cannot use as typed: a tag
// that does not parse, or names a sprite or emoticon that does not exist, is
// plain text.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"

namespace richtext {

// An inline picture: a U+FFFC in the display text stands for it.
struct MarkupObject {
  enum class Kind { Sprite, Emoticon, Blank };
  Kind kind = Kind::Sprite;
  int32_t id = 0;  // sprite id, emoticon id; 0 for blanks
  float width = 0, height = 0;
  size_t sourceBegin = 0, sourceEnd = 0;  // the tag in the markup
};

struct MarkupLink {
  std::string text;     // what is shown
  std::string payload;  // what a click reports
  size_t displayBegin = 0, displayEnd = 0;  // the shown text's bytes in the display text
  size_t sourceBegin = 0, sourceEnd = 0;    // the tag in the markup
};

// What the markup may name; each answers for a name or id it does not know
// with false. Sizes are the natural drawn sizes.
struct MarkupLookup {
  std::function<bool(int32_t id, engine::Vec2& size)> spriteById;
  std::function<bool(const std::string& name, int32_t& id, engine::Vec2& size)> spriteByName;
  std::function<bool(int32_t id, engine::Vec2& size)> emoticon;
};

struct MarkupResult {
  std::string display;                    // the text for the layout, with its own tags and U+FFFC per object
  std::vector<uint32_t> sourceOfDisplay;  // per display byte: the markup byte it came from
  std::vector<MarkupObject> objects;      // in the order of their U+FFFC
  std::vector<MarkupLink> links;
  std::vector<std::string> unresolved;  // tags shown as text because what they name is unknown

  // The markup byte a display byte came from (the markup's end past the last).
  size_t SourceOf(size_t displayByte, size_t sourceSize) const {
    return displayByte < sourceOfDisplay.size() ? sourceOfDisplay[displayByte] : sourceSize;
  }
};

// Reads `source`; `linkColor` colours link texts (a colour tag inside the
// link text overrides it). Reuses the result's storage.
void ParseMarkup(std::string_view source, const MarkupLookup& lookup, engine::Rgba32 linkColor, MarkupResult& out);

}  // namespace richtext
