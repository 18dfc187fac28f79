/*
 * Keeps an element's quads in m_aSprite in push order and places them around one anchor. The push
 * methods take a pooled vertex, stamp it with the current world position, screen position and
 * scale, give it a pixel offset and append it, so callers can later shift or refill a run of quads
 * by index. After the anchor moves, OnChangeScreenPos copies the new values into the quads, while
 * their offsets stay as they are. A quad can sit in a HUDMesh as well, and its hudMesh link says
 * which one.
 */
#include "hud/hud_title_base.h"

#include <algorithm>
#include <cmath>

#include "atlas/c_atlas_mng.h"
#include "atlas/ui_font.h"
#include "atlas/ui_prefab_loader.h"
#include "hud/hud_mesh.h"
#include "hud/hud_setting.h"
#include "hud/hud_title_render.h"
#include "hud/hud_vertex.h"
#include "util/log_utils.h"

HUDTitleBase::~HUDTitleBase() { ClearSprite(); }

// A failed load is not remembered, so each later call tries again and logs again. The rebuild
// listener is added once per successful load, because a cached font returns before reaching it.
UIFont* HUDTitleBase::GetHUDTitleFont() {
  if (UIFont* cached = s_pFont.Get()) return cached;
  LogUtils::Log("LoadFont");
  UIFont* font = UIPrefabLoader::LoadFont();
  if (!font) {
    LogUtils::LogWarning("HUD font template \"{0}\" gives no UIFont; titles show no text",
                         UIPrefabLoader::FontPrefabPath);
    return nullptr;
  }
  s_pFont = font;
  if (std::shared_ptr<engine::Font> dynamic = font->dynamicFont())
    dynamic->textureRebuilt.Add([](engine::Font* rebuilt) { HUDTitleInfo::HUDTitleRender::Instance().OnAllFontChanged(rebuilt); });
  return font;
}

// The local shared_ptr ends here, so the raw pointer is good only while the UIFont keeps its font.
// Use it at once and do not store it.
engine::Font* HUDTitleBase::GetHUDTitleDynamicFont() {
  UIFont* font = GetHUDTitleFont();
  std::shared_ptr<engine::Font> dynamic = font ? font->dynamicFont() : nullptr;
  return dynamic && dynamic->valid() ? dynamic.get() : nullptr;
}

// The caller appends the quad. The null hudMesh matters: the batcher takes a quad with a link as
// already placed and skips it.
HUDVertex* HUDTitleBase::NewQuad(float x, float y) {
  HUDVertex* q = HUDVertex::QueryVertex();
  q->WorldPos = m_vPos;
  q->ScreenPos = m_vScreenPos;
  q->Offset = {x, y};
  q->Move = {0, 0};
  q->hudMesh = nullptr;
  return q;
}

int32_t HUDTitleBase::PushSlicedQuads(int32_t spriteID, int32_t width, int32_t height) {
  const int32_t start = m_aSprite.size;
  CAtlasMng* mng = CAtlasMng::instance();
  UISpriteInfo* sprite = mng ? mng->GetSafeSpriteByID(spriteID) : nullptr;
  if (!sprite) return start;
  for (int i = 0; i < 9; ++i) {
    HUDVertex* q = NewQuad(0, 0);
    q->SpriteID = spriteID;
    // Atlas 0 is kept for glyphs: the batcher sends it to the font mesh and RebuildCharUV treats
    // it as text. A sprite without a positive atlas therefore gets -1.
    q->AtlasID = sprite->m_nAtlasID > 0 ? sprite->m_nAtlasID : -1;
    q->ch = 0;
    q->width = static_cast<int16_t>(width);
    q->height = static_cast<int16_t>(height);
    q->Scale = m_fScale;
    m_aSprite.Add(q);
  }
  return start;
}

HUDVertex* HUDTitleBase::PushSprite(int32_t spriteID, int32_t width, int32_t height, float x, float y) {
  HUDVertex* q = NewQuad(x, y);
  q->SpriteID = spriteID;
  q->InitSprite(width, height);
  q->Scale = m_fScale;
  m_aSprite.Add(q);
  return q;
}

HUDVertex* HUDTitleBase::PushChar(const engine::CharacterInfo& glyph, char16_t ch, float x, float y,
                                  engine::Rgba32 leftUp, engine::Rgba32 leftDown, engine::Rgba32 rightUp,
                                  engine::Rgba32 rightDown) {
  HUDVertex* q = NewQuad(x, y);
  q->InitChar(glyph);
  q->ch = ch;
  q->clrLU = leftUp;
  q->clrLD = leftDown;
  q->clrRU = rightUp;
  q->clrRD = rightDown;
  q->Scale = m_fScale;
  m_aSprite.Add(q);
  return q;
}

// The displacement goes into Move, not Offset, so a copy shares its glyph's offset and aligning
// the line shifts both equally.
HUDVertex* HUDTitleBase::PushShadow(const engine::CharacterInfo& glyph, char16_t ch, float x, float y,
                                    engine::Rgba32 colour, float moveX, float moveY) {
  HUDVertex* q = PushChar(glyph, ch, x, y, colour, colour, colour, colour);
  q->Move = {moveX, moveY};
  return q;
}

HUDVertex* HUDTitleBase::PushStyledChar(const engine::CharacterInfo& glyph, char16_t ch, float x, float y,
                                        const HudTitleAttribute& style, const engine::Rgba32* custom) {
  if (style.Style != HudTitleAttribute::Effect::None) {
    const float mx = static_cast<float>(style.OffsetX), my = static_cast<float>(style.OffsetY);
    PushShadow(glyph, ch, x, y, style.clrShadow, mx, my);
    if (style.Style == HudTitleAttribute::Effect::Outline) {
      PushShadow(glyph, ch, x, y, style.clrShadow, mx, -my);
      PushShadow(glyph, ch, x, y, style.clrShadow, -mx, my);
      PushShadow(glyph, ch, x, y, style.clrShadow, -mx, -my);
    }
  }
  // A custom colour replaces the gradient only; the copies pushed above keep clrShadow. An
  // outlined glyph takes five quads, and the last is returned for the caller to advance by.
  if (custom) return PushChar(glyph, ch, x, y, *custom, *custom, *custom, *custom);
  return PushChar(glyph, ch, x, y, style.clrLeftUp.ToRgba32(), style.clrLeftDown.ToRgba32(),
                  style.clrRightUp.ToRgba32(), style.clrRightDown.ToRgba32());
}

// Takes off half of each quad's own height, so quads of unlike height centre on y: with y = 20, a
// 16-high quad moves by 12 and a 30-high one by 5. The shift adds to the present offset, so run it
// once per range.
void HUDTitleBase::OffsetXY(int32_t start, int32_t end, float x, float y) {
  for (int32_t i = start; i < end && i < m_aSprite.size; ++i) {
    HUDVertex* q = m_aSprite[i];
    q->Offset = q->Offset + engine::Vec2{x, y - q->height * 0.5f};
  }
}

void HUDTitleBase::Offset(int32_t start, int32_t end, float x, float y) {
  for (int32_t i = start; i < end && i < m_aSprite.size; ++i) m_aSprite[i]->Offset = m_aSprite[i]->Offset + engine::Vec2{x, y};
}

void HUDTitleBase::SlicedFill(int32_t spriteID, int32_t width, int32_t height, int32_t start, float fraction) {
  CAtlasMng* mng = CAtlasMng::instance();
  UISpriteInfo* sprite = mng ? mng->GetSafeSpriteByID(spriteID) : nullptr;
  if (!sprite || start < 0 || start + 9 > m_aSprite.size) return;
  const int32_t W = width, H = height;
  const int32_t F = static_cast<int32_t>(std::clamp(fraction, 0.0f, 1.0f) * static_cast<float>(W) + 0.5f);
  engine::RectF outer = sprite->outer, inner = sprite->inner;
  auto round = [](float v) { return static_cast<int32_t>(v + 0.5f); };
  int32_t l = round(inner.xMin() - outer.xMin()), r = round(outer.xMax() - inner.xMax());
  int32_t t = round(inner.yMin() - outer.yMin()), b = round(outer.yMax() - inner.yMax());
  const int32_t Sw = round(outer.width), Sh = round(outer.height);
  UITexAtlas* atlas = mng->GetAtlasByID(sprite->m_nAtlasID);
  // The border sizes above are taken in pixels first; after this conversion the rectangles hold
  // texture coordinates and serve only as UVs.
  if (atlas && atlas->coordinates() == UITexAtlas::Coordinates::Pixels) {
    outer = HUDVertex::ConvertToTexCoords(outer, atlas->texWidth(), atlas->texHeight());
    inner = HUDVertex::ConvertToTexCoords(inner, atlas->texWidth(), atlas->texHeight());
  }
  // When the filled width cannot hold both borders, they shrink and the middle column becomes 0.
  // With Sw = 40, l = r = 16 and F = 20, l becomes 8 and r becomes 12.
  if (Sw >= 1 && l + r > F) {
    l = l * F / Sw;
    r = F - l;
  }
  if (Sh >= 1 && t + b > H) {
    t = t * H / Sh;
    b = H - t;
  }
  const int32_t c = F - l - r;
  const int32_t colX[3] = {0, l, l + c}, colW[3] = {l, c, F - l - c};
  const float colU[4] = {outer.xMin(), inner.xMin(), inner.xMax(), outer.xMax()};
  const int32_t rowY[3] = {0, b, H - t}, rowH[3] = {b, H - t - b, t};
  const float rowV[4] = {outer.yMin(), inner.yMin(), inner.yMax(), outer.yMax()};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) {
      HUDVertex* q = m_aSprite[start + 3 * row + col];
      q->SlicedFill(colW[col], rowH[row], colX[col], rowY[row], colU[col], rowV[row], colU[col + 1], rowV[row + 1]);
      q->Scale = m_fScale;
    }
}

void HUDTitleBase::ClearSprite() {
  for (int32_t i = m_aSprite.size - 1; i >= 0; --i) {
    HUDVertex* q = m_aSprite[i];
    // The quad must leave its mesh before it returns to the pool, or the mesh would go on using a
    // vertex that a later owner fills.
    if (q->hudMesh) q->hudMesh->EraseHUDVertex(q);
    q->hudMesh = nullptr;
    HUDVertex::ReleaseVertex(q);
  }
  m_aSprite.Clear();
}

// Blends from m_fTitleScaleMax at the near distance to m_fTitleScaleMin at the far one and inverts
// the result. With near 10, far 30, distance 20, max 2 and min 1, t is 0.5 and the scale 1 / 1.5.
// It reads m_vPos, so set that first.
void HUDTitleBase::CaleCameraScale(engine::Vec3 cameraPos) {
  const HudSetting& s = HudSetting::Instance();
  const float range = s.CameraFarDist - s.CameraNearDist;
  const float distance = (cameraPos - m_vPos).Length();
  const float t = range != 0 ? std::clamp((distance - s.CameraNearDist) / range, 0.0f, 1.0f) : 0.0f;
  const float denominator = s.m_fTitleScaleMin * t + s.m_fTitleScaleMax * (1 - t);
  m_fScale = denominator != 0 ? 1.0f / denominator : 1.0f;
}

void HUDTitleBase::OnChangeScreenPos() {
  HUDMesh* marked = nullptr;
  for (int32_t i = 0; i < m_aSprite.size; ++i) {
    HUDVertex* q = m_aSprite[i];
    q->ScreenPos = m_vScreenPos;
    q->Scale = m_fScale;
    q->WorldPos = m_vPos;
    // Neighbouring quads mostly share a mesh: mark each run once.
    if (q->hudMesh && q->hudMesh != marked) {
      marked = q->hudMesh;
      marked->VertexDirty();
    }
  }
}

// Drops the links without telling the meshes, so it is only for use once the meshes have been
// emptied as a whole, as the batcher's PrepareRebuild does.
void HUDTitleBase::PrepareRebuildMesh() {
  for (int32_t i = 0; i < m_aSprite.size; ++i) m_aSprite[i]->hudMesh = nullptr;
}
