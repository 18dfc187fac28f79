#pragma once
// HUDTextParse: turns a text with inline markup (colours, icons, emoticons,
// links, blank areas, line breaks) into a flat array of units, one per
// visible character, icon, emoticon, blank area or line break, plus the plain
// text of the visible characters (what the font is asked for). Malformed
// markup never fails a parse: it degrades to visible text. The arrays are
// reused and only grow, so a parse allocates nothing once they are large
// enough (except the visible text, and only when a tag was met).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "atlas/ui_font_unit.h"
#include "engine/math.h"
#include "serialization/better_list.h"

struct HUDCharInfo {
  UIFontUnitType CharType = UIFontUnitType::UnitType_Char;
  bool bChar = false;
  bool bCustomColor = false;
  char16_t ch = 0;
  int32_t SpriteID = 0;
  int16_t SpriteWidth = 0, SpriteHeight = 0;
  engine::Rgba32 CustomColor;
  int32_t nX = 0, nY = 0, nLine = 0;
  int32_t LineH = 0;
};

class HUDTextParse {
 public:
  static constexpr int32_t kInitialUnits = 100;

  // Texts longer than this many bytes are cut (with a warning): a bound on
  // what outside text can make the parser hold.
  static inline int32_t s_nMaxTextBytes = 8192;

  static HUDTextParse& Instance();
  HUDTextParse();

  void ParseText(std::string_view text);

  std::vector<HUDCharInfo> m_Sprites;
  std::vector<int16_t> LineHeight;
  int32_t m_SpriteCount = 0;
  std::string m_szText;
  std::vector<char16_t> m_ValidChars;
  int32_t m_nCharCount = 0;
  bool m_bCharDirty = false;
  BetterList<engine::Rgba32> m_colors;

 private:
  HUDCharInfo& NewUnit();
  void PushChar(char16_t c, UIFontUnitType type);
  void PushPlain(UIFontUnitType type, int32_t sprite, int32_t w, int32_t h, char16_t c = 0);
  // Each returns the position after the tag, or -1 when the tag failed.
  int32_t ParseTag(int32_t p);
  int32_t ParseLink(int32_t p);
  int32_t FailedTag(int32_t p);
  bool ColourAt(int32_t p, int32_t digits, bool withAlpha);
  int32_t Find(char16_t c, int32_t from) const;

  std::u16string text_;  // the input as 16-bit characters, reused
};
