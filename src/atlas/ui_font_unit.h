#pragma once
// Records the HUD's rich-text parser fills: laid-out units and the custom
// objects (links, icons, animations) found in the text.
#include <cstdint>
#include <string>

#include "engine/math.h"

enum class UIFontUnitType : int32_t {
  UnitType_Char = 0,
  UnitType_Icon = 1,
  UnitType_Gif = 2,
  UnitType_Link = 3,
  UnitType_Space = 4,
  UnitType_Enter = 5,
};

enum class UIHyperlinkType : int32_t { None = 0, Underline = 1, Underline_Flash = 2 };

struct UIFontUnit {
  int32_t m_nX = 0;
  int32_t m_nY = 0;
  int32_t m_nWidth = 0;
  int32_t m_nHeight = 0;
  int32_t m_nLineHeight = 0;
  UIFontUnitType m_type = UIFontUnitType::UnitType_Char;
  int32_t m_nIconID = 0;
  int32_t m_nObjIndex = 0;
  int32_t m_nRow = 0;
  int32_t m_nCharPos = 0;
  char16_t m_ch = 0;
  engine::Rgba32 m_color1, m_color2, m_color3, m_color4;  // one per corner
  bool m_bCustomColor = false;
  bool m_bZoom = false;

  int32_t right() const { return m_nX + m_nWidth; }
  int32_t bottom() const { return m_nY + m_nHeight; }
  int32_t midX() const { return m_nX + m_nWidth / 2; }
};

struct UIFontCustomObject {
  UIFontUnitType m_type = UIFontUnitType::UnitType_Char;
  int32_t m_nIconID = 0;
  std::string m_szLink;        // the link's visible text
  std::string m_szCustomDesc;  // the link's payload
  UIHyperlinkType m_HyperlinkType = UIHyperlinkType::None;
};
