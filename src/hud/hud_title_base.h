#pragma once
// HUDTitleBase: what overhead titles and chat bubbles share: an anchor in the
// world, its projection and distance scale, and the owner's quads in push
// order, each displaced from the anchor by pixel offsets.
#include <cstdint>

#include "engine/fonts/font.h"
#include "engine/math.h"
#include "engine/object.h"
#include "hud/hud_title_attribute.h"
#include "serialization/better_list.h"

class HUDVertex;
class UIFont;

class HUDTitleBase {
 public:
  HUDTitleBase() = default;
  HUDTitleBase(const HUDTitleBase&) = delete;
  HUDTitleBase& operator=(const HUDTitleBase&) = delete;
  virtual ~HUDTitleBase();

  // The HUD title font (the font template's UIFont), loaded on first use;
  // null (with a log line) when the template gives no font.
  static UIFont* GetHUDTitleFont();
  // Its dynamic font, or null.
  static engine::Font* GetHUDTitleDynamicFont();
  static void ForgetFont() { s_pFont = nullptr; }

  HUDVertex* PushSprite(int32_t spriteID, int32_t width, int32_t height, float x, float y);
  HUDVertex* PushChar(const engine::CharacterInfo& glyph, char16_t ch, float x, float y, engine::Rgba32 leftUp,
                      engine::Rgba32 leftDown, engine::Rgba32 rightUp, engine::Rgba32 rightDown);
  HUDVertex* PushShadow(const engine::CharacterInfo& glyph, char16_t ch, float x, float y, engine::Rgba32 colour,
                        float moveX, float moveY);
  // A glyph under the copies its style's effect asks for (one shadow or four
  // outline copies, pushed first so they lie under it), in `custom` colour
  // when given, else the style's four-corner gradient. Returns the glyph.
  HUDVertex* PushStyledChar(const engine::CharacterInfo& glyph, char16_t ch, float x, float y,
                            const HudTitleAttribute& style, const engine::Rgba32* custom);
  void OffsetXY(int32_t start, int32_t end, float x, float y);
  void Offset(int32_t start, int32_t end, float x, float y);
  // Fills the nine quads from `start` as a progress bar of `width` x
  // `height` cut from the sprite's nine-slice, `fraction` of it filled.
  void SlicedFill(int32_t spriteID, int32_t width, int32_t height, int32_t start, float fraction);
  void ClearSprite();
  void CaleCameraScale(engine::Vec3 cameraPos);
  void OnChangeScreenPos();
  void PrepareRebuildMesh();

  engine::Vec3 m_vPos;
  engine::Vec2 m_vScreenPos;
  float m_fScale = 1;
  float m_fOffsetY = 0;
  BetterList<HUDVertex*> m_aSprite;

  static inline engine::Handle<UIFont> s_pFont;

 protected:
  HUDVertex* NewQuad(float x, float y);
  // Nine quads of the sprite, `width` x `height`, to be filled by SlicedFill;
  // none when even the atlas manager's default sprite is missing. Returns
  // the first quad's index.
  int32_t PushSlicedQuads(int32_t spriteID, int32_t width, int32_t height);
};
