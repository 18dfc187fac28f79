/*
 * Copies stored animation records into run-time ones keyed by id, and serves lookups from that
 * map. Frames keep their sprite as text until the id is first asked for, then hold the number.
 */
#include "atlas/ui_sprite_gif.h"

#include <charconv>

#include "atlas/c_atlas_mng.h"

void UISpriteGifFrame::Set(const UIGifXMLFrame& stored) {
  m_fNextGapTime = stored.fNextGapTime;
  m_nOffsetX = stored.OffsetX;
  m_nOffsetY = stored.OffsetY;
  m_nScaleWidth = stored.ScaleWidth;
  m_nScaleHeight = stored.ScaleHeight;
  m_nChangeSpriteID = 0;
  m_SpriteName = stored.SpriteName;
}

// Zero marks an unresolved id. A catalogue name wins over a number: text "120" is parsed as id 120
// only when the name lookup gives 0.
int32_t UISpriteGifFrame::m_nSpriteID() {
  if (m_nChangeSpriteID != 0) return m_nChangeSpriteID;
  CAtlasMng* mng = CAtlasMng::instance();
  int32_t id = mng ? mng->SpriteNameToID(m_SpriteName) : 0;
  if (id == 0) id = IntParse(m_SpriteName);
  m_nChangeSpriteID = id;
  m_SpriteName.clear();
  return id;
}

// The whole text must be a number in range: "120" gives 120, while "120a", empty or overflowing
// text gives 0.
int32_t UISpriteGifFrame::IntParse(std::string_view text) {
  int32_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() ? value : 0;
}

void UISpriteGif::Set(const UIGifXMLList& stored) {
  m_nID = stored.ID;
  m_nWidth = stored.Width;
  m_nHeight = stored.Height;
  m_FrameInfo.clear();
  m_FrameInfo.reserve(stored.frame.size());
  for (const UIGifXMLFrame& f : stored.frame) m_FrameInfo.emplace_back().Set(f);
}

UISpriteGifManager& UISpriteGifManager::Instance() {
  if (!s_pGifManager) s_pGifManager = std::make_unique<UISpriteGifManager>();
  return *s_pGifManager;
}

// Replaces the whole set, so a null config leaves it empty; for a repeated id the last record
// wins.
void UISpriteGifManager::SetSpriteCfgConfig(const UISpriteGifConfig* config) {
  m_SpriteGif.clear();
  if (!config) return;
  for (const UIGifXMLList& stored : config->gifList) {
    UISpriteGif gif;
    gif.Set(stored);
    m_SpriteGif.insert_or_assign(stored.ID, std::move(gif));
    if (m_nMaxID == 0 || m_nMaxID < stored.ID) m_nMaxID = stored.ID;
  }
}

// The pointer refers into the map and dies at the next SetSpriteCfgConfig, which clears it.
UISpriteGif* UISpriteGifManager::GetSpriteGif(int32_t id) {
  auto it = m_SpriteGif.find(id);
  return it == m_SpriteGif.end() ? nullptr : &it->second;
}

int32_t UISpriteGifManager::GetSpriteGifWidth(int32_t id) {
  UISpriteGif* gif = GetSpriteGif(id);
  return gif ? gif->m_nWidth : 0;
}

int32_t UISpriteGifManager::GetSpriteGifHeight(int32_t id) {
  UISpriteGif* gif = GetSpriteGif(id);
  return gif ? gif->m_nHeight : 0;
}
