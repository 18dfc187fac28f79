#pragma once
// HUDTitleInfo: one overhead title, the block of HUD content above a
// character (health bar, name, guild, honorary titles, flags), built line by
// line from elements (texts, icons, progress bars). Lines stack upward from
// the anchor; each line has one centred element with left and right
// elements hung beside it.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/node.h"
#include "engine/render/projection.h"
#include "hud/hud_setting.h"
#include "hud/hud_title_attribute.h"
#include "hud/hud_title_base.h"

enum class HUDBloodType : int32_t { Blood_None = 0, Blood_Red = 1, Blood_Green = 2, Blood_Blue = 3 };

struct HUDTilteLine {
  std::string m_szText;
  std::string m_szValidText;
  float m_fWidth = 0;
  int32_t m_nHeight = 0;
  int32_t m_nSpriteID = 0;
  int32_t m_nStart = 0, m_nEnd = 0;
  int32_t m_nLine = 0;
  HudTitleAttribute titleInfo;
  bool m_bProgressBar = false;  // pushed by PushBlood: its quads are a background and nine bar pieces
};

class HUDTitleInfo : public HUDTitleBase {
 public:
  class HUDTitleBatcher;
  class HUDTitleRender;

  HUDTitleInfo(engine::Node* node, float offsetY, bool isMain);

  void Clear();
  void BeginTitle();
  void EndTitle();
  int32_t PushText(const std::string& text, const HudTitleAttribute& style);
  int32_t PushTitle(const std::string& text, HUDTilteType type, int32_t colourIndex);
  int32_t PushIcon(const std::string& spriteName, const HudTitleAttribute& style);
  int32_t PushIcon(HUDTilteType type, int32_t spriteID);
  int32_t PushBlood(int32_t bgWidth, int32_t bgHeight, const std::string& bgSprite, int32_t barWidth,
                    int32_t barHeight, const std::string& barSprite, const HudTitleAttribute& style);
  int32_t PushBlood(HUDBloodType type, float fraction);
  void SetBloodProgress(int32_t elementIndex, float fraction);
  void SetBloodPos(float fraction);
  HUDBloodType GetBloodType() const { return m_nBloodType; }

  void ShowTitle(bool show);
  void SetOffsetY(float offset);
  void OnScale() { m_bDirty = true; }
  // `view` is the camera's projection this frame (made once per batch update).
  void ApplyMove(bool cameraDirty, engine::Vec3 cameraPos, const engine::Projection& view);
  void RebuildCharUV();
  void EraseSpriteFromMesh();

  engine::Handle<engine::Node> m_tf;
  float m_fDistToCamera = 0;
  bool m_bInitHUDMesh = false;
  bool m_bNeedHide = false;
  bool m_bDirty = false;
  bool m_bIsMain = false;
  std::vector<HUDTilteLine> m_TitleLine;
  int32_t m_nTitleNumb = 0;
  float m_fLineOffsetY = 0;
  float m_fCurLineHeight = 0;
  float m_fCurLineWidth = 0;
  int32_t m_nStartLineIndex = 0;
  int32_t m_nBloodIndex = -1;
  int32_t m_nBloodSpriteID = 0;
  HUDBloodType m_nBloodType = HUDBloodType::Blood_None;
  int32_t m_nLines = 0;
  HUDTitleBatcher* m_pBatcher = nullptr;
  int32_t m_nBatcherIndex = 0;
  float m_fLastMoveTime = 0;
  int32_t m_nTitleID = 0;

 private:
  // The record for the next element, reused by index.
  HUDTilteLine& NextRecord();
  void FinishElement(HUDTilteLine& record, float lineHeight, const HudTitleAttribute& style);
  void Align();
  int32_t PushIconID(int32_t spriteID, const HudTitleAttribute& style);
};

// The clock the HUD measures movement and fades with.
float HudNow();
