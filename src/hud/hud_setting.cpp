/*
 * Loads the authored HUD settings and turns them into the run-time form the HUD reads. Instance
 * creates the object held in Slot and runs Init, which registers the template types, loads the
 * template, lets InitSetting copy its component and then destroys the loaded node. ApplySetting
 * runs the same copy again on an object that already exists. Sprite names become ids during the
 * copy, so the atlas catalogue has to be loaded before the first call of Instance.
 */
#include "hud/hud_setting.h"

#include "atlas/c_atlas_mng.h"
#include "atlas/ui_prefab_loader.h"
#include "engine/node.h"
#include "engine/templates/node_template.h"
#include "util/log_utils.h"

namespace {

using engine::EnumField;
using engine::Field;

// Shared by the three align fields registered below, so a template spells alignment one way
// throughout. The numbers have to agree with HUDAlignType.
const std::vector<std::pair<std::string, int64_t>>& AlignNames() {
  static const std::vector<std::pair<std::string, int64_t>> names{
      {"align_left", 0}, {"align_center", 1}, {"align_right", 2}};
  return names;
}

// Gives 0 when there is no atlas manager or the name is empty, so a sprite may be left out of the
// template.
int32_t SpriteId(const std::string& name) {
  CAtlasMng* mng = CAtlasMng::instance();
  return mng && !name.empty() ? mng->SpriteNameToID(name) : 0;
}

}  // namespace

// Pairs each name used in a template with the member it fills. Records come first, inner before
// outer: HUDNumberSetting holds a HudAnimAttibute, and HudAniSetting holds all three. A new
// authored member needs a Field here to be loadable and a line in InitSetting to reach the
// run-time settings.
void HudAniSetting::RegisterTemplateType() {
  using A = HudTitleAttribute;
  engine::TemplateRegistry::RegisterRecord<HudTitleAttribute>(
      EnumField("Style", &A::Style, {{"None", 0}, {"Shadow", 1}, {"Outline", 2}}), Field("clrShadow", &A::clrShadow),
      Field("OffsetX", &A::OffsetX), Field("OffsetY", &A::OffsetY), Field("clrLeftUp", &A::clrLeftUp),
      Field("clrLeftDown", &A::clrLeftDown), Field("clrRightUp", &A::clrRightUp),
      Field("clrRightDown", &A::clrRightDown), Field("CharGap", &A::CharGap), Field("LineGap", &A::LineGap),
      Field("Height", &A::Height), EnumField("AlignType", &A::AlignType, AlignNames()),
      Field("LockMaxHeight", &A::LockMaxHeight), Field("SpriteReduceHeight", &A::SpriteReduceHeight),
      Field("SpriteOffsetY", &A::SpriteOffsetY), Field("FontOffsetY", &A::FontOffsetY));
  using N = HudAnimAttibute;
  engine::TemplateRegistry::RegisterRecord<HudAnimAttibute>(
      Field("AlphaCurve", &N::AlphaCurve), Field("ScaleCurve", &N::ScaleCurve), Field("MoveCurve", &N::MoveCurve),
      Field("OffsetX", &N::OffsetX), Field("OffsetY", &N::OffsetY), Field("GapTime", &N::GapTime),
      Field("SpriteGap", &N::SpriteGap), EnumField("AlignType", &N::AlignType, AlignNames()),
      Field("ScreenAlign", &N::ScreenAlign), EnumField("ScreenAlignType", &N::ScreenAlignType, AlignNames()));
  using S = HUDNumberSetting;
  engine::TemplateRegistry::RegisterRecord<HUDNumberSetting>(
      Field("NumberType", &S::NumberType), Field("Desc", &S::Desc), Field("HeaderName", &S::HeaderName),
      Field("NumberPrefix", &S::NumberPrefix), Field("SpriteList", &S::SpriteList),
      Field("AnimAttibute", &S::AnimAttibute));
  using H = HudAniSetting;
  engine::TemplateRegistry::Register<HudAniSetting>(
      "HudAniSetting", Field("m_fDurationTime", &H::m_fDurationTime), Field("m_fCalbackTime", &H::m_fCalbackTime),
      Field("m_bKeep1280x720", &H::m_bKeep1280x720), Field("NumberSettings", &H::NumberSettings),
      Field("HurtAnimAttibute", &H::HurtAnimAttibute), Field("CommonAnimAttibute", &H::CommonAnimAttibute),
      Field("CtAnimAttibute", &H::CtAnimAttibute), Field("RecoverAnimAttibute", &H::RecoverAnimAttibute),
      Field("ExpAnimAttibute", &H::ExpAnimAttibute), Field("LifeExpAnimAttibute", &H::LifeExpAnimAttibute),
      Field("AbsorbAnimAttibute", &H::AbsorbAnimAttibute), Field("DodgeAnimAttibute", &H::DodgeAnimAttibute),
      Field("MoneyAnimAttibute", &H::MoneyAnimAttibute), Field("XinfaAnimAttibute", &H::XinfaAnimAttibute),
      Field("CtedAnimAttibute", &H::CtedAnimAttibute), Field("PetDemAnimAttibute", &H::PetDemAnimAttibute),
      Field("m_fTitleScaleMin", &H::m_fTitleScaleMin), Field("m_fTitleScaleMax", &H::m_fTitleScaleMax),
      Field("m_fTitleOffsetY", &H::m_fTitleOffsetY), Field("m_fNumberScaleMin", &H::m_fNumberScaleMin),
      Field("m_fNumberScaleMax", &H::m_fNumberScaleMax), Field("CameraNearDist", &H::CameraNearDist),
      Field("CameraFarDist", &H::CameraFarDist), Field("m_szBloodBk", &H::m_szBloodBk),
      Field("m_szBloodRed", &H::m_szBloodRed), Field("m_szBloodGreen", &H::m_szBloodGreen),
      Field("m_szBloodBlue", &H::m_szBloodBlue), Field("m_nBloodBkWidth", &H::m_nBloodBkWidth),
      Field("m_nBloodBkHeight", &H::m_nBloodBkHeight), Field("m_nBloodWidth", &H::m_nBloodWidth),
      Field("m_nBloodHeight", &H::m_nBloodHeight), Field("m_fTestBloodPos", &H::m_fTestBloodPos),
      Field("TeamFlagSprite", &H::TeamFlagSprite), Field("PKFlagSprite", &H::PKFlagSprite),
      Field("NpcMessionSprite", &H::NpcMessionSprite), Field("MeridianNumbHeader", &H::MeridianNumbHeader),
      Field("PlayerCorp", &H::PlayerCorp), Field("ItemName", &H::ItemName), Field("PetName", &H::PetName),
      Field("Blood", &H::Blood), Field("PKFlag", &H::PKFlag), Field("HeadIcon", &H::HeadIcon),
      Field("PlayerTitle", &H::PlayerTitle), Field("PrestigeTitle", &H::PrestigeTitle),
      Field("DesignationTitle", &H::DesignationTitle), Field("MonsterTitle", &H::MonsterTitle),
      Field("m_szTalkBk", &H::m_szTalkBk), Field("m_nTalkWidth", &H::m_nTalkWidth),
      Field("TalkBorderWidth", &H::TalkBorderWidth), Field("TalkBorderHeight", &H::TalkBorderHeight),
      Field("m_nTalkBkOffsetY", &H::m_nTalkBkOffsetY), Field("m_fTalkShowTime", &H::m_fTalkShowTime),
      Field("m_fTalkOffsetY", &H::m_fTalkOffsetY), Field("m_vTalkOffset", &H::m_vTalkOffset),
      Field("TalkTitle", &H::TalkTitle), Field("HideAllTitle", &H::HideAllTitle), Field("CopyFirst", &H::CopyFirst),
      Field("bRefresh", &H::bRefresh));
}

// The function-local static is built on the first call, so it is ready even for callers that run
// during static initialization. Reset and ApplySetting use it to reach the instance without
// creating one.
std::unique_ptr<HudSetting>& HudSetting::Slot() {
  static std::unique_ptr<HudSetting> instance;
  return instance;
}

HudSetting& HudSetting::Instance() {
  std::unique_ptr<HudSetting>& slot = Slot();
  if (!slot) {
    // The slot is filled before Init runs, so a call of Instance from within Init gets this object
    // instead of starting a second load. It also stays filled when the template is missing: the
    // defaults then hold until Reset or ApplySetting.
    slot = std::make_unique<HudSetting>();
    slot->Init();
  }
  return *slot;
}

// Destroys the object, so references got earlier from Instance must not be used again.
void HudSetting::Reset() { Slot().reset(); }

const HudTitleLabelSet& HudSetting::TitleSet(HUDTilteType type) const {
  static const HudTitleLabelSet kEmpty;
  // A negative type turns into a huge size_t, so the one comparison below covers both ends. With
  // ten sets, Tilte_Number (10) gets kEmpty.
  const auto i = static_cast<size_t>(type);
  return i < TitleSets.size() ? TitleSets[i] : kEmpty;
}

void HudSetting::Init() {
  // Emptied here because InitSetting adds with emplace, which keeps entries already present.
  NumberSettingMap.clear();
  TitleSets.assign(kTitleTypeCount, HudTitleLabelSet{});
  // Has to precede the load: the component can be built from the template only once its type is
  // registered.
  HudAniSetting::RegisterTemplateType();
  engine::Node* instance = UIPrefabLoader::LoadSetting();
  HudAniSetting* authored = instance ? instance->GetComponent<HudAniSetting>() : nullptr;
  if (!authored) {
    LogUtils::LogWarning("HUD settings template \"{0}\" {1}; the HUD keeps its defaults (no title styles, no numbers)",
                         UIPrefabLoader::SettingPrefabPath,
                         instance ? "has no HudAniSetting component" : "did not load");
  } else {
    // One default slot per entry; InitSetting overwrites those whose type appears in the list.
    NumberAttibute.assign(authored->NumberSettings.size(), HudAnimAttibute{});
    InitSetting(*authored);
  }
  // The settings are copied; the template's instance is not kept in the scene.
  if (instance) instance->Destroy();
}

void HudSetting::InitSetting(const HudAniSetting& a) {
  const auto count = static_cast<int32_t>(a.NumberSettings.size());
  if (static_cast<int32_t>(NumberAttibute.size()) < count) NumberAttibute.resize(static_cast<size_t>(count));
  for (const HUDNumberSetting& entry : a.NumberSettings) {
    // The number of entries is also the limit for types, because a type indexes NumberAttibute.
    // With 12 entries, types 0 to 11 pass and a 12 is logged and skipped. If two of them share a
    // type, some other slot keeps its earlier attributes.
    if (entry.NumberType < 0 || entry.NumberType >= count) {
      LogUtils::LogWarning("HUD settings: number type {0} lies outside 0..{1}; entry \"{2}\" ignored",
                           entry.NumberType, count - 1, entry.Desc);
      continue;
    }
    NumberSettingMap.emplace(entry.NumberType, entry);  // the first entry of a type wins
    NumberAttibute[static_cast<size_t>(entry.NumberType)] = entry.AnimAttibute;  // the last one wins
  }
  m_fDurationTime = a.m_fDurationTime;
  m_bKeep1280x720 = a.m_bKeep1280x720;
  m_fTitleScaleMin = a.m_fTitleScaleMin;
  m_fTitleScaleMax = a.m_fTitleScaleMax;
  m_fNumberScaleMin = a.m_fNumberScaleMin;
  m_fNumberScaleMax = a.m_fNumberScaleMax;
  CameraNearDist = a.CameraNearDist;
  CameraFarDist = a.CameraFarDist;
  // Slots follow the values of HUDTilteType, so a reordered enum needs the same change here.
  // Refilling the vector invalidates references returned by TitleSet, so fetch a set again after
  // ApplySetting.
  TitleSets.assign(kTitleTypeCount, HudTitleLabelSet{});
  TitleSets[0] = HudTitleLabelSet(a.PlayerTitle);
  TitleSets[1] = HudTitleLabelSet(a.PrestigeTitle);
  TitleSets[2] = HudTitleLabelSet(a.PlayerCorp);
  TitleSets[3] = HudTitleLabelSet(a.DesignationTitle);
  TitleSets[4] = HudTitleLabelSet(a.MonsterTitle);
  TitleSets[5] = HudTitleLabelSet(a.ItemName);
  TitleSets[6] = HudTitleLabelSet(a.PetName);
  TitleSets[7] = HudTitleLabelSet(a.Blood);
  TitleSets[8] = HudTitleLabelSet(a.PKFlag);
  TitleSets[9] = HudTitleLabelSet(a.HeadIcon);
  m_fTitleOffsetY = a.m_fTitleOffsetY;
  m_nBloodBk = SpriteId(a.m_szBloodBk);
  m_nBloodRed = SpriteId(a.m_szBloodRed);
  m_nBloodGreen = SpriteId(a.m_szBloodGreen);
  m_nBloodBlue = SpriteId(a.m_szBloodBlue);
  m_nBloodBkWidth = a.m_nBloodBkWidth;
  m_nBloodBkHeight = a.m_nBloodBkHeight;
  m_nBloodWidth = a.m_nBloodWidth;
  m_nBloodHeight = a.m_nBloodHeight;
  m_fTestBloodPos = a.m_fTestBloodPos;
  m_nTeamFlagPic = SpriteId(a.TeamFlagSprite);
  m_nPKFlagPic = SpriteId(a.PKFlagSprite);
  m_nNpcMissionPic = SpriteId(a.NpcMessionSprite);
  // Each digit is appended to the header: "num_" would look up "num_0" to "num_9". An empty header
  // still looks up the bare digits.
  for (int i = 0; i < 10; ++i) MeridianPic[static_cast<size_t>(i)] = SpriteId(a.MeridianNumbHeader + std::to_string(i));
  m_nTalkBk = SpriteId(a.m_szTalkBk);
  m_nTalkWidth = a.m_nTalkWidth;
  TalkBorderWidth = a.TalkBorderWidth;
  TalkBorderHeight = a.TalkBorderHeight;
  m_nTalkBkOffsetY = a.m_nTalkBkOffsetY;
  m_fTalkShowTime = a.m_fTalkShowTime;
  m_fTalkOffsetY = a.m_fTalkOffsetY;
  m_vTalkOffset = a.m_vTalkOffset;
  TalkTitle = a.TalkTitle;
  HideAllTitle = a.HideAllTitle;
}

void HudSetting::ApplySetting(const HudAniSetting& authored) {
  // The condition tests the pointer inside the slot. Without an instance the values are dropped,
  // and the next Instance call loads the template as usual.
  if (std::unique_ptr<HudSetting>& slot = Slot()) slot->InitSetting(authored);
}
