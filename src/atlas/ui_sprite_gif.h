#pragma once
// The sprite-animation table at run time: animations by id, each an array of
// frames whose sprite ids are resolved through the atlas manager on first use.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "atlas/ui_sprite_gif_config.h"

struct UISpriteGifFrame {
  float m_fNextGapTime = 0;
  int32_t m_nOffsetX = 0;
  int32_t m_nOffsetY = 0;
  int32_t m_nScaleWidth = 0;
  int32_t m_nScaleHeight = 0;
  int32_t m_nChangeSpriteID = 0;  // 0 = not yet resolved
  std::string m_SpriteName;       // still to resolve

  void Set(const UIGifXMLFrame& stored);
  // Resolved once and kept (the name is cleared), so a frame must be used in
  // place inside its animation.
  int32_t m_nSpriteID();
  static int32_t IntParse(std::string_view text);
};

class UISpriteGif {
 public:
  int32_t m_nID = 0;
  int32_t m_nWidth = 0;
  int32_t m_nHeight = 0;
  std::vector<UISpriteGifFrame> m_FrameInfo;

  void Set(const UIGifXMLList& stored);
};

class UISpriteGifManager {
 public:
  static UISpriteGifManager& Instance();

  // Replaces the table; null leaves it empty. m_nMaxID is never lowered by emptying.
  void SetSpriteCfgConfig(const UISpriteGifConfig* config);
  int32_t GetMaxGifID() const { return m_nMaxID; }
  bool IsValidGif(int32_t id) const { return m_SpriteGif.count(id) > 0; }
  UISpriteGif* GetSpriteGif(int32_t id);
  int32_t GetSpriteGifWidth(int32_t id);
  int32_t GetSpriteGifHeight(int32_t id);
  void LoadXmlEditorMode() {}

  std::map<int32_t, UISpriteGif> m_SpriteGif;
  int32_t m_nMaxID = 0;

 private:
  static inline std::unique_ptr<UISpriteGifManager> s_pGifManager;
};
