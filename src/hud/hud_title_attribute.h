#pragma once
// The style of one HUD element (a text, an icon or a bar) and the per-type
// lists of styles the titles choose from by colour index.
#include <cstdint>
#include <vector>

#include "engine/math.h"

enum class HUDAlignType : int32_t { align_left = 0, align_center = 1, align_right = 2 };

struct HudTitleAttribute {
  enum class Effect : int32_t { None = 0, Shadow = 1, Outline = 2 };

  Effect Style = Effect::None;
  engine::Rgba32 clrShadow{0, 0, 0, 255};
  int32_t OffsetX = 1, OffsetY = 1;
  engine::ColorF clrLeftUp{1, 1, 1, 1}, clrLeftDown{1, 1, 1, 1}, clrRightUp{1, 1, 1, 1}, clrRightDown{1, 1, 1, 1};
  int32_t CharGap = 0;
  int32_t LineGap = 0;
  int32_t Height = 0;
  HUDAlignType AlignType = HUDAlignType::align_center;
  int32_t LockMaxHeight = 0;
  int32_t SpriteReduceHeight = 0;
  int32_t SpriteOffsetY = 0;
  int32_t FontOffsetY = 0;
};

class HudTitleLabelSet {
 public:
  HudTitleLabelSet() = default;
  explicit HudTitleLabelSet(std::vector<HudTitleAttribute> styles) : m_pData(std::move(styles)) {}
  explicit HudTitleLabelSet(const HudTitleAttribute& style) : m_pData{style} {}

  bool empty() const { return m_pData.empty(); }
  // Entry `index`, clamped into the set; a default style for an empty set.
  HudTitleAttribute GetTitle(int32_t index) const {
    if (m_pData.empty()) return {};
    if (index < 0) return m_pData.front();
    if (index >= static_cast<int32_t>(m_pData.size())) return m_pData.back();
    return m_pData[static_cast<size_t>(index)];
  }

  std::vector<HudTitleAttribute> m_pData;
};
