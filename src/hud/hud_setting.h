#pragma once
// HUD looks. HudAniSetting is the authored settings component of the HUD
// settings template (see docs/formats.md, "HUD settings template"); at start
// the HUD loads that template once and converts it into HudSetting, the
// run-time settings: sprite names become sprite ids, per-type styles become
// label sets, number entries become maps and arrays by number type.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/templates/animation_curve.h"
#include "hud/hud_title_attribute.h"

// Overhead title element kinds; each has its label set of styles.
enum class HUDTilteType : int32_t {
  PlayerName = 0,
  PlayerPrestige = 1,
  PlayerCorp = 2,
  PlayerDesignation = 3,
  MonsterName = 4,
  ItemName = 5,
  PetName = 6,
  Blood = 7,
  PKFlag = 8,
  HeadIcon = 9,
  Tilte_Number = 10,
};

struct HudAnimAttibute {
  engine::AnimationCurve AlphaCurve, ScaleCurve, MoveCurve;
  float OffsetX = 0, OffsetY = 0;
  float GapTime = 0;
  int32_t SpriteGap = 0;
  HUDAlignType AlignType = HUDAlignType::align_center;
  bool ScreenAlign = false;
  HUDAlignType ScreenAlignType = HUDAlignType::align_center;
};

struct HUDNumberSetting {
  int32_t NumberType = 0;
  std::string Desc;
  std::string HeaderName;
  std::string NumberPrefix;
  std::string SpriteList;  // extra characters that have sprites, one per character
  HudAnimAttibute AnimAttibute;
};

class HudAniSetting : public engine::Behaviour {
 public:
  const char* TypeName() const override { return "HudAniSetting"; }
  // Makes "HudAniSetting" (and its records) loadable from node templates.
  static void RegisterTemplateType();

  float m_fDurationTime = 2;
  float m_fCalbackTime = 1;
  bool m_bKeep1280x720 = true;
  std::vector<HUDNumberSetting> NumberSettings;
  HudAnimAttibute HurtAnimAttibute, CommonAnimAttibute, CtAnimAttibute, RecoverAnimAttibute, ExpAnimAttibute,
      LifeExpAnimAttibute, AbsorbAnimAttibute, DodgeAnimAttibute, MoneyAnimAttibute, XinfaAnimAttibute,
      CtedAnimAttibute, PetDemAnimAttibute;
  float m_fTitleScaleMin = 0.1f, m_fTitleScaleMax = 0.8f;
  float m_fTitleOffsetY = 0.5f;
  float m_fNumberScaleMin = 0.8f, m_fNumberScaleMax = 0.8f;
  float CameraNearDist = 6.5f, CameraFarDist = 40;
  std::string m_szBloodBk, m_szBloodRed, m_szBloodGreen, m_szBloodBlue;
  int32_t m_nBloodBkWidth = 0, m_nBloodBkHeight = 0, m_nBloodWidth = 0, m_nBloodHeight = 0;
  float m_fTestBloodPos = 1;
  std::string TeamFlagSprite, PKFlagSprite, NpcMessionSprite;
  std::string MeridianNumbHeader;
  HudTitleAttribute PlayerCorp, ItemName, PetName, Blood, PKFlag, HeadIcon;
  std::vector<HudTitleAttribute> PlayerTitle, PrestigeTitle, DesignationTitle, MonsterTitle;
  std::string m_szTalkBk;
  int32_t m_nTalkWidth = 300;
  int32_t TalkBorderWidth = 15, TalkBorderHeight = 20;
  int32_t m_nTalkBkOffsetY = -10;
  float m_fTalkShowTime = 5;
  float m_fTalkOffsetY = 0.2f;
  engine::Vec2 m_vTalkOffset;
  std::vector<HudTitleAttribute> TalkTitle;
  bool HideAllTitle = false;
  bool CopyFirst = false, bRefresh = false;
};

class HudSetting {
 public:
  static constexpr int32_t kTitleTypeCount = static_cast<int32_t>(HUDTilteType::Tilte_Number);

  // The settings, loaded from the settings template on first use.
  static HudSetting& Instance();
  // Forgets the instance (a new player runs); the next use loads again.
  static void Reset();

  void Init();
  void InitSetting(const HudAniSetting& authored);
  // Re-applies authored settings to the existing instance only.
  static void ApplySetting(const HudAniSetting& authored);

  // The style set of a title type; an empty set for a type out of range.
  const HudTitleLabelSet& TitleSet(HUDTilteType type) const;

  float m_fDurationTime = 2;
  float m_fCalbackTime = 1;
  bool m_bKeep1280x720 = true;
  float m_fTitleScaleMin = 0.1f, m_fTitleScaleMax = 0.8f;
  float m_fNumberScaleMin = 0.8f, m_fNumberScaleMax = 0.8f;
  float CameraNearDist = 6.5f, CameraFarDist = 40;
  float m_fTitleOffsetY = 0.5f;
  int32_t m_nBloodBk = 0, m_nBloodRed = 0, m_nBloodGreen = 0, m_nBloodBlue = 0;
  int32_t m_nBloodBkWidth = 0, m_nBloodBkHeight = 0, m_nBloodWidth = 0, m_nBloodHeight = 0;
  float m_fTestBloodPos = 1;
  int32_t m_nTeamFlagPic = 0, m_nPKFlagPic = 0, m_nNpcMissionPic = 0;
  std::array<int32_t, 10> MeridianPic{};
  std::vector<HudAnimAttibute> NumberAttibute;
  std::vector<HudTitleLabelSet> TitleSets;
  std::map<int32_t, HUDNumberSetting> NumberSettingMap;
  int32_t m_nTalkBk = 0;
  int32_t m_nTalkWidth = 300, TalkBorderWidth = 15, TalkBorderHeight = 20, m_nTalkBkOffsetY = -10;
  float m_fTalkShowTime = 5, m_fTalkOffsetY = 0.2f;
  engine::Vec2 m_vTalkOffset;
  std::vector<HudTitleAttribute> TalkTitle;
  bool HideAllTitle = false;

 private:
  static std::unique_ptr<HudSetting>& Slot();
};
