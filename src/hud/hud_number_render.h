#pragma once
// Floating numbers: damage, healing, experience and money popping up over
// the character they concern as a row of sprites (a head picture, a sign,
// digits) that rises, scales and fades along the curves of its number type.
// All live numbers share one render batch and one command buffer of their
// own; the renderer updates only while numbers exist.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"
#include "hud/hud_render.h"
#include "hud/hud_setting.h"

namespace engine {
class Camera;
class CommandBuffer;
class Node;
}  // namespace engine

enum class HUDNumberRenderType : int32_t {
  HUD_SHOW_EXP_ADD = 0,
  HUD_SHOW_LIFE_EXP = 1,
  HUD_SHOW_MONEY_ADD = 2,
  HUD_SHOW_XINFA = 3,
  HUD_SHOW_HP_HURT = 4,
  HUD_SHOW_COMMON_ATTACK = 5,
  HUD_SHOW_CT_ATTACKED = 6,
  HUD_SHOW_CT_ATTACK = 7,
  HUD_SHOW_ABSORB = 8,
  HUB_SHOW_DODGE = 9,
  HUD_SHOW_RECOVER_HP = 10,
  HUD_SHOW_PET_ATTACK = 11,
};

struct HUDSprtieSetting {
  int32_t m_nHeadID = 0, m_nAddID = 0, m_nSubID = 0;
  std::array<int32_t, 10> m_NumberID{};
  std::map<char32_t, int32_t> m_spriteMap;
  void InitNumber(const std::string& headName, const std::string& prefix, const std::string& characters);
};

struct HUDNumberEntry {
  engine::Handle<engine::Node> m_tf;
  HUDNumberEntry* m_pNext = nullptr;
  int32_t m_nType = 0;
  engine::Vec3 m_vPos;
  engine::Vec2 m_vScreenPos;
  engine::Vec2 m_vMove;
  float m_fAniScale = 1, m_fScale = 1, m_fAlpha = 1;
  BetterList<HUDVertex*> m_aSprite;
  int32_t m_nWidth = 0, m_nHeight = 0, m_nSpriteGap = 0;
  float m_fStartTime = 0;
  bool m_bStop = false;
};

class HUDNumberRender {
 public:
  // The renderer of the running player, made on first use.
  static HUDNumberRender& Instance();
  HUDNumberRender();
  ~HUDNumberRender();
  HUDNumberRender(const HUDNumberRender&) = delete;
  HUDNumberRender& operator=(const HUDNumberRender&) = delete;

  void AddHudNumber(engine::Node* node, int32_t type, bool hasNumber, int64_t number, bool showHead, bool showPlus,
                    bool showMinus);
  void AddHudNumberStr(engine::Node* node, int32_t type, const std::string& text, bool showPlus, bool showMinus,
                       bool showHead);
  void UpdateLogic(float delta);
  void InitHUDSetting(const HudSetting& settings);
  void ApplySetting();
  void OnOpenUI();
  void OnCloseUI();
  void OnStartScreenDark(float seconds);
  void OnEndScreenDark();
  void OnBeginMovie();
  void OnEndMovie();
  void OnLeaveGame();

  // Numbers on screen now, and the buffer (tests).
  int32_t liveCount() const;
  const std::shared_ptr<engine::CommandBuffer>& commandBuffer() const { return s_cmdBuffer; }
  bool updating() const { return m_bAddUpdateLogic; }

  bool m_bInit = false;
  bool m_bAddUpdateLogic = false;
  bool m_bAddCommandBuffer = false;
  float m_fLastUpdateLogicTime = 0;
  std::vector<HudAnimAttibute> m_aTtribute;
  HUDNumberEntry* m_aInvalid = nullptr;
  std::vector<HUDSprtieSetting> m_Settings;
  float m_fDurationTime = 2;
  HUDNumberEntry* m_ValidList = nullptr;
  BetterList<int32_t> m_tempNumb;
  HUDRender m_MeshRender;
  bool m_bMeshDirty = false;
  bool m_bCaleScreenScale = false;
  float m_fScreenScaleX = 1, m_fScreenScaleY = 1;
  bool m_bOpenUI = false, m_bStartDark = false, m_bStartMovie = false;
  bool m_bOldOpenUI = false, m_bOldStartDark = false;
  float m_fStartDarkTime = 0, m_fDarkTime = 0;
  engine::Handle<engine::Camera> m_oldCamera, m_renderCamera;
  std::shared_ptr<engine::CommandBuffer> s_cmdBuffer;

 private:
  bool Suppressed() const { return m_bOpenUI || m_bStartDark || m_bStartMovie; }
  // Steps 1 to 3 of adding: false when the number is not to be shown.
  bool Prepare(int32_t type);
  HUDNumberEntry* NewEntry(engine::Node* node, int32_t type, engine::Camera* camera);
  void PushSprite(HUDNumberEntry& entry, int32_t spriteID);
  void Finish(HUDNumberEntry& entry);
  void CaleCameraScale(HUDNumberEntry& entry, engine::Vec3 cameraPos) const;
  void CaleScreenScale();
  void PlayAnimation(HUDNumberEntry& entry, bool first);
  void ReleaseEntry(HUDNumberEntry* entry);
  void EraseAll();
  void FillMeshRender();
  void DetachBuffer();
  std::vector<std::unique_ptr<HUDNumberEntry>> entries_;  // every entry ever made
  unsigned long long playerSerial_ = 0;
};
