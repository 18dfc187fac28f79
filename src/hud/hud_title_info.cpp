/*
 * Builds a title line by line and keeps it above its node. Between BeginTitle and EndTitle each
 * push lays out quads from x = 0 and records their index range, width and style in m_TitleLine.
 * Positions within the line are settled only in EndTitle, because side elements need the width of
 * the centred one. The index a push returns addresses that element later, for instance to refill a
 * bar. Afterwards ApplyMove follows the node and the camera, and RebuildCharUV renews the glyphs
 * when the font texture changes.
 */
#include "hud/hud_title_info.h"

#include <algorithm>

#include "atlas/c_atlas_mng.h"
#include "engine/player.h"
#include "hud/hud_mesh.h"
#include "hud/hud_text_parse.h"
#include "hud/hud_title_render.h"
#include "hud/hud_vertex.h"

// Without a current player the clock reads 0.
float HudNow() {
  engine::Player* p = engine::Player::Current();
  return p ? p->time().time : 0.0f;
}

HUDTitleInfo::HUDTitleInfo(engine::Node* node, float offsetY, bool isMain) : m_tf(node), m_bIsMain(isMain) {
  m_fOffsetY = offsetY;
  if (node) m_vPos = node->position();
}

// Call this before pushing the element's quads, since m_nStart is taken from the current quad
// count. The count m_nTitleNumb rises only when the element is finished, and the reference lasts
// only until a later call grows the vector.
HUDTilteLine& HUDTitleInfo::NextRecord() {
  if (m_nTitleNumb >= static_cast<int32_t>(m_TitleLine.size())) m_TitleLine.emplace_back();
  HUDTilteLine& r = m_TitleLine[static_cast<size_t>(m_nTitleNumb)];
  r.m_szText.clear();
  r.m_szValidText.clear();
  r.m_nSpriteID = 0;
  r.m_bProgressBar = false;
  r.m_nLine = m_nLines;
  r.m_nStart = m_aSprite.size;
  return r;
}

// Only a centred element sets the line width that side elements hang from; with several, the last
// one counts. LockMaxHeight works as a lower bound here: with 24, a 20-high element counts as 24
// and a 30-high one stays 30.
void HUDTitleInfo::FinishElement(HUDTilteLine& record, float lineHeight, const HudTitleAttribute& style) {
  record.m_nEnd = m_aSprite.size;
  record.titleInfo = style;
  if (style.AlignType == HUDAlignType::align_center) m_fCurLineWidth = record.m_fWidth;
  if (style.LockMaxHeight >= 1 && lineHeight < static_cast<float>(style.LockMaxHeight))
    lineHeight = static_cast<float>(style.LockMaxHeight);
  m_fCurLineHeight = std::max(m_fCurLineHeight, lineHeight);
  ++m_nTitleNumb;
}

// The records in m_TitleLine stay for reuse; only the count returns to 0. Clearing m_bInitHUDMesh
// lets the next batch update place the quads pushed afterwards.
void HUDTitleInfo::Clear() {
  ClearSprite();
  m_bInitHUDMesh = false;
  m_nBloodSpriteID = 0;
  m_nBloodType = HUDBloodType::Blood_None;
  m_nBloodIndex = -1;
  m_nTitleNumb = 0;
  m_fLineOffsetY = 0;
  m_fCurLineHeight = 0;
  m_fCurLineWidth = 0;
  m_nStartLineIndex = 0;
  m_nLines = 0;
}

// Align leaves the line's height and width standing, so without this call the next line would
// start with those of the last one.
void HUDTitleInfo::BeginTitle() {
  m_fCurLineHeight = 0;
  m_fCurLineWidth = 0;
}

void HUDTitleInfo::EndTitle() {
  ++m_nLines;
  Align();
}

// With a centred element 80 wide and side elements 30 wide with a CharGap of 2, the centre starts
// at x = -40, the left one at -72 (ending at -42) and the right one at 42. Vertically, each quad
// is centred on the middle of the line.
void HUDTitleInfo::Align() {
  int32_t lineGap = 0;
  for (int32_t i = m_nStartLineIndex; i < m_nTitleNumb; ++i) {
    const HUDTilteLine& e = m_TitleLine[static_cast<size_t>(i)];
    const HudTitleAttribute& s = e.titleInfo;
    float x = 0;
    switch (s.AlignType) {
      case HUDAlignType::align_right: x = m_fCurLineWidth * 0.5f + static_cast<float>(s.CharGap); break;
      case HUDAlignType::align_center: x = -e.m_fWidth * 0.5f; break;
      case HUDAlignType::align_left:
        x = -m_fCurLineWidth * 0.5f - e.m_fWidth - static_cast<float>(s.CharGap);
        break;
    }
    OffsetXY(e.m_nStart, e.m_nEnd, x, m_fLineOffsetY + m_fCurLineHeight * 0.5f);
    lineGap = std::max(lineGap, s.LineGap);
  }
  m_fLineOffsetY += m_fCurLineHeight + static_cast<float>(lineGap);
  // Moves the start past this line, so that the next EndTitle does not shift these elements a
  // second time.
  m_nStartLineIndex = m_nTitleNumb;
}

// The parser is shared and its arrays hold only until the next ParseText, so everything needed
// later is copied into the record. Without a font the characters are skipped, but icons still
// show.
int32_t HUDTitleInfo::PushText(const std::string& text, const HudTitleAttribute& style) {
  engine::Font* font = GetHUDTitleDynamicFont();
  HUDTextParse& parse = HUDTextParse::Instance();
  parse.ParseText(text);
  if (font) font->RequestCharactersInTexture(parse.m_szText);
  float h = font ? static_cast<float>(font->lineHeight()) : 0.0f;
  float x = 0;
  HUDTilteLine& record = NextRecord();
  const float gap = static_cast<float>(style.CharGap);
  engine::CharacterInfo glyph;
  for (int32_t i = 0; i < parse.m_SpriteCount; ++i) {
    const HUDCharInfo& u = parse.m_Sprites[static_cast<size_t>(i)];
    if (u.bChar) {
      if (!font || !font->GetCharacterInfo(u.ch, glyph)) continue;  // a character the font lacks shows nothing
      // Align later takes off half the quad's height, and the half added here cancels it, so
      // glyphs share a lower edge. With Height 16, a 20-high glyph gets 2 - 10 = -8 and a 12-high
      // one -2 - 6 = -8.
      const float y = static_cast<float>(style.FontOffsetY + (glyph.glyphHeight() - style.Height) / 2);
      HUDVertex* q = PushStyledChar(glyph, u.ch, x, y, style, u.bCustomColor ? &u.CustomColor : nullptr);
      x += static_cast<float>(q->width) + gap;
    } else if (u.CharType == UIFontUnitType::UnitType_Icon) {
      HUDVertex* q = PushSprite(u.SpriteID, u.SpriteWidth, u.SpriteHeight, x, static_cast<float>(style.SpriteOffsetY));
      h = std::max(h, static_cast<float>(q->height - style.SpriteReduceHeight));
      x += static_cast<float>(q->width) + gap;
    }
  }
  // Each unit added a gap after itself, so the last one comes off: three units 10 wide with a gap
  // of 2 reach x = 36 and give a width of 34.
  record.m_fWidth = x - gap;
  record.m_nHeight = static_cast<int32_t>(h);
  record.m_szText = text;
  record.m_szValidText = parse.m_szText;
  FinishElement(record, h, style);
  return m_nTitleNumb - 1;
}

// With no styles for the type nothing is pushed and -1 is returned, an index that SetBloodProgress
// ignores.
int32_t HUDTitleInfo::PushTitle(const std::string& text, HUDTilteType type, int32_t colourIndex) {
  const HudTitleLabelSet& set = HudSetting::Instance().TitleSet(type);
  if (set.empty()) return -1;
  return PushText(text, set.GetTitle(colourIndex));
}

int32_t HUDTitleInfo::PushIcon(const std::string& spriteName, const HudTitleAttribute& style) {
  CAtlasMng* mng = CAtlasMng::instance();
  return PushIconID(mng ? mng->SpriteNameToID(spriteName) : 0, style);
}

int32_t HUDTitleInfo::PushIcon(HUDTilteType type, int32_t spriteID) {
  const HudTitleLabelSet& set = HudSetting::Instance().TitleSet(type);
  if (set.empty()) return -1;
  return PushIconID(spriteID, set.GetTitle(0));
}

// If no sprite is found, the element still gets a record of width 0, so the returned index is
// valid.
int32_t HUDTitleInfo::PushIconID(int32_t id, const HudTitleAttribute& style) {
  CAtlasMng* mng = CAtlasMng::instance();
  UISpriteInfo* sprite = mng ? mng->GetSafeSpriteByID(id) : nullptr;
  HUDTilteLine& record = NextRecord();
  int32_t w = 0, h = 0;
  if (sprite) {
    w = static_cast<int32_t>(sprite->outer.width);
    h = static_cast<int32_t>(sprite->outer.height);
    PushSprite(id, w, h, 0, static_cast<float>(style.SpriteOffsetY));
  }
  record.m_fWidth = static_cast<float>(w);
  record.m_nHeight = h;
  record.m_nSpriteID = id;
  FinishElement(record, static_cast<float>(h + style.SpriteReduceHeight), style);
  return m_nTitleNumb - 1;
}

// Pushes the background first and the nine bar pieces after it, and leaves the bar empty. The
// background is centred on the bar: 104 wide behind 100 starts at x = -2. The line's height and
// width are set to the bar's, not raised to them, so elements pushed before it in the line no
// longer count.
int32_t HUDTitleInfo::PushBlood(int32_t bgWidth, int32_t bgHeight, const std::string& bgSprite, int32_t barWidth,
                                int32_t barHeight, const std::string& barSprite, const HudTitleAttribute& style) {
  CAtlasMng* mng = CAtlasMng::instance();
  HUDTilteLine& record = NextRecord();
  PushSprite(mng ? mng->SpriteNameToID(bgSprite) : 0, bgWidth, bgHeight, (barWidth - bgWidth) * 0.5f, 0);
  const int32_t barID = mng ? mng->SpriteNameToID(barSprite) : 0;
  const int32_t first = PushSlicedQuads(barID, barWidth, barHeight);
  SlicedFill(barID, barWidth, barHeight, first, 0);
  record.m_fWidth = static_cast<float>(barWidth);
  record.m_nHeight = barHeight;
  record.m_nSpriteID = barID;
  record.m_bProgressBar = true;
  record.m_nEnd = m_aSprite.size;
  record.titleInfo = style;
  m_fCurLineHeight = static_cast<float>(barHeight);
  m_fCurLineWidth = static_cast<float>(barWidth);
  m_nBloodIndex = m_nTitleNumb;
  return m_nTitleNumb++;
}

int32_t HUDTitleInfo::PushBlood(HUDBloodType type, float fraction) {
  const HudSetting& s = HudSetting::Instance();
  const HudTitleLabelSet& set = s.TitleSet(HUDTilteType::Blood);
  if (set.empty()) return -1;
  int32_t fill = 0;
  switch (type) {
    case HUDBloodType::Blood_Red: fill = s.m_nBloodRed; break;
    case HUDBloodType::Blood_Green: fill = s.m_nBloodGreen; break;
    case HUDBloodType::Blood_Blue: fill = s.m_nBloodBlue; break;
    case HUDBloodType::Blood_None: break;
  }
  CAtlasMng* mng = CAtlasMng::instance();
  auto name = [mng](int32_t id) {
    UISpriteInfo* sprite = mng ? mng->GetSpriteByID(id) : nullptr;
    return sprite ? sprite->name : std::string();
  };
  const int32_t index = PushBlood(s.m_nBloodBkWidth, s.m_nBloodBkHeight, name(s.m_nBloodBk), s.m_nBloodWidth,
                                  s.m_nBloodHeight, name(fill), set.GetTitle(0));
  m_nBloodSpriteID = fill;
  m_nBloodType = type;
  SetBloodProgress(index, fraction);
  return index;
}

void HUDTitleInfo::SetBloodProgress(int32_t elementIndex, float fraction) {
  if (elementIndex < 0 || elementIndex >= m_nTitleNumb) return;
  const HUDTilteLine& e = m_TitleLine[static_cast<size_t>(elementIndex)];
  // Ten quads are the background plus nine pieces; there are fewer when the bar's sprite was not
  // found. The + 1 below steps over the background.
  if (!e.m_bProgressBar || e.m_nEnd - e.m_nStart < 10) return;
  SlicedFill(e.m_nSpriteID, static_cast<int32_t>(e.m_fWidth), e.m_nHeight, e.m_nStart + 1, fraction);
}

// Takes the sprite and size from the last typed PushBlood and the settings, not from the record.
// Bars pushed with a size of their own go through SetBloodProgress.
void HUDTitleInfo::SetBloodPos(float fraction) {
  if (m_nBloodIndex < 0 || m_nBloodIndex >= m_nTitleNumb) return;
  const HUDTilteLine& e = m_TitleLine[static_cast<size_t>(m_nBloodIndex)];
  if (!e.m_bProgressBar || e.m_nEnd - e.m_nStart < 10) return;
  const HudSetting& s = HudSetting::Instance();
  SlicedFill(m_nBloodSpriteID, s.m_nBloodWidth, s.m_nBloodHeight, e.m_nStart + 1, fraction);
}

// Hiding takes the quads out of the meshes at once; showing only clears the flag, and the next
// batch update puts them back.
void HUDTitleInfo::ShowTitle(bool show) {
  if (show == !m_bNeedHide) return;
  m_bNeedHide = !show;
  if (!show) EraseSpriteFromMesh();
}

void HUDTitleInfo::SetOffsetY(float offset) {
  if (std::abs(offset - m_fOffsetY) > 0.0001f) m_bDirty = true;
  m_fOffsetY = offset;
}

void HUDTitleInfo::ApplyMove(bool cameraDirty, engine::Vec3 cameraPos, const engine::Projection& view) {
  engine::Node* node = m_tf.Get();
  if (!node) return;
  engine::Vec3 anchor = node->position();
  anchor.y += node->localScale().y * (m_fOffsetY + HudSetting::Instance().m_fTitleOffsetY);
  if (!cameraDirty && !m_bDirty) {
    const engine::Vec3 d = anchor - m_vPos;
    // The limit is on the squared distance, so moves under about 0.003 units are ignored. A title
    // not yet in the meshes goes on regardless.
    if (m_bInitHUDMesh && d.Dot(d) <= 0.00001f) return;
    if (m_pBatcher) m_pBatcher->m_bTitleMove = true;
    // Reached only when neither the camera nor a dirty flag asked for the update, so this time
    // marks the title's own movement. The renderer picks the static or dynamic batcher by it.
    m_fLastMoveTime = HudNow();
  }
  m_bDirty = false;
  m_vPos = anchor;
  const engine::Vec3 screen = view.ViewToScreen(view.WorldToView(anchor));
  m_vScreenPos = {screen.x, screen.y};
  // Taking 1000 off makes the main title sort as the nearest, which puts it last in its batch.
  m_fDistToCamera = (cameraPos - anchor).Length() - (m_bIsMain ? 1000.0f : 0.0f);
  // The order counts: the scale is computed from the new m_vPos, and OnChangeScreenPos then copies
  // position and scale into the quads.
  CaleCameraScale(cameraPos);
  OnChangeScreenPos();
}

void HUDTitleInfo::RebuildCharUV() {
  engine::Font* font = GetHUDTitleDynamicFont();
  if (!font) return;
  engine::CharacterInfo glyph;
  for (int32_t i = 0; i < m_nTitleNumb; ++i) {
    const HUDTilteLine& e = m_TitleLine[static_cast<size_t>(i)];
    if (e.m_szValidText.empty()) continue;
    // The characters are requested again before their glyphs are read, as the changed texture may
    // not hold them yet.
    font->RequestCharactersInTexture(e.m_szValidText);
    for (int32_t k = e.m_nStart; k < e.m_nEnd && k < m_aSprite.size; ++k) {
      HUDVertex* q = m_aSprite[k];
      if (q->AtlasID != 0 || !font->GetCharacterInfo(q->ch, glyph)) continue;
      q->RebuildCharUV(glyph);
      if (q->hudMesh) q->hudMesh->VertexDirty();
    }
  }
}

// The quads stay in m_aSprite, so the title can be placed in a mesh again without being rebuilt.
void HUDTitleInfo::EraseSpriteFromMesh() {
  if (!m_bInitHUDMesh) return;
  for (int32_t i = 0; i < m_aSprite.size; ++i) {
    HUDVertex* q = m_aSprite[i];
    if (q->hudMesh) q->hudMesh->EraseHUDVertex(q);
    q->hudMesh = nullptr;
  }
  m_bInitHUDMesh = false;
}
