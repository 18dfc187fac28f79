#pragma once
// The sprite-animation table as stored: animations ("gifs") of sprite frames
// with per-frame timing, offsets and sizes. See docs/formats.md, "Atlas
// catalogue and sprite animations".
#include <cstdint>
#include <string>
#include <vector>

#include "serialization/serialize.h"

class UIGifXMLFrame : public ISerializable {
 public:
  std::string SpriteName;  // a sprite name, or a decimal sprite id
  float fNextGapTime = 0;  // seconds until the next frame
  int32_t OffsetX = 0;
  int32_t OffsetY = 0;
  int32_t ScaleWidth = 0;
  int32_t ScaleHeight = 0;
  void Serialize(CSerialize& ar) override;
};

class UIGifXMLList : public ISerializable {
 public:
  int32_t ID = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  std::vector<UIGifXMLFrame> frame;
  void Serialize(CSerialize& ar) override;
};

class UISpriteGifConfig : public ISerializable {
 public:
  std::vector<UIGifXMLList> gifList;
  void Serialize(CSerialize& ar) override;
  // A table read from bytes; short or damaged bytes give what could be read.
  static UISpriteGifConfig FromBytes(const void* bytes, int32_t n);
};
