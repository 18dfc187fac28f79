#pragma once
// UISpriteInfo: one named rectangle on an atlas page, as the atlas catalogue
// stores it. Rectangles are in page pixels (y downward from the top) or in
// texture coordinates, as the atlas's Coordinates say.
#include <cstdint>
#include <memory>
#include <string>

#include "serialization/value_types.h"

class CSerialize;
class SerializeText;

class UISpriteInfo {
 public:
  // What a sprite is called until a catalogue read names it.
  static constexpr const char* kPlaceholderName = "Sprite";

  std::string name = kPlaceholderName;
  engine::RectF outer{0, 0, 1, 1};
  engine::RectF inner{0, 0, 1, 1};
  bool rotated = false;
  float paddingLeft = 0;
  float paddingRight = 0;
  float paddingTop = 0;
  float paddingBottom = 0;
  int32_t m_nNameID = 0;
  int32_t m_nAtlasID = 0;
  std::string m_szAtlasName;

  bool hasPadding() const {
    return paddingLeft != 0 || paddingRight != 0 || paddingTop != 0 || paddingBottom != 0;
  }
  void Copy(const UISpriteInfo& source) { *this = source; }
  std::shared_ptr<UISpriteInfo> Clone() const { return std::make_shared<UISpriteInfo>(*this); }

  // The fields present depend on the archive's version (the catalogue's).
  void Serailize(CSerialize& ar);
  void SerializeToTxt(SerializeText& ar);
};
