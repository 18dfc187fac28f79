/*
 * Gives a stage character its overhead title and rolls the random numbers for the damage show.
 * Start copies the node's name into m_szName and then builds the title from it; BuildTitle can run
 * again later, because it reuses the id in m_nTitleIns and clears the old lines first. The number
 * methods touch no HUD state and only fill a StageNumber from the caller's generator.
 */
#include "scene/hud_stage/stage_player.h"

#include "engine/node.h"
#include "hud/hud_setting.h"
#include "hud/hud_title_render.h"

namespace {

constexpr float kTitleHeight = 1.8f;
constexpr float kTitleOffsetY = 0.5f;

int Draw(std::mt19937& random, int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); }

}  // namespace

void Player::Start() {
  m_szName = node()->name();
  BuildTitle();
}

void Player::OnDestroy() {
  if (m_nTitleIns != 0) HUDTitleInfo::HUDTitleRender::Instance().ReleaseTitle(m_nTitleIns);
  // With the id back at 0, a repeated call releases nothing.
  m_nTitleIns = 0;
}

void Player::BuildTitle() {
  auto& render = HUDTitleInfo::HUDTitleRender::Instance();
  // m_bMain reaches the registration only here; a rebuild after changing it alters the icon line
  // but does not register again.
  if (m_nTitleIns == 0) m_nTitleIns = render.RegisterTitle(node(), kTitleHeight, m_bMain);
  HUDTitleInfo* title = render.GetTitle(m_nTitleIns);
  if (!title) return;
  const HudSetting& setting = HudSetting::Instance();
  title->Clear();
  title->SetOffsetY(kTitleOffsetY);
  title->ShowTitle(true);
  if (m_nBloodType != HUDBloodType::Blood_None) {
    title->BeginTitle();
    title->PushBlood(m_nBloodType, m_fBloodPos);
    title->EndTitle();
  }
  title->BeginTitle();
  title->PushTitle(m_szName, HUDTilteType::PlayerName, 0);
  title->PushTitle("天下无双", HUDTilteType::PlayerPrestige, 1);
  if (!m_bMain) title->PushIcon(HUDTilteType::PKFlag, setting.m_nPKFlagPic);
  title->EndTitle();
  title->BeginTitle();
  title->PushTitle("天下第一帮", HUDTilteType::PlayerCorp, 0);
  title->EndTitle();
  title->BeginTitle();
  title->PushTitle("武林蒙主", HUDTilteType::PlayerDesignation, 1);
  title->EndTitle();
  title->BeginTitle();
  title->PushIcon(HUDTilteType::HeadIcon, setting.m_nTeamFlagPic);
  title->EndTitle();
}

StageNumber Player::HurtNumber(std::mt19937& random) const {
  // Both ends are included, so 9 of 99 equally likely values are critical: 9/99 = 1/11.
  const bool critical = Draw(random, 1, 99) <= 9;
  StageNumber n;
  if (critical) n.type = m_bMain ? StageNumberType::HUD_SHOW_CT_ATTACKED : StageNumberType::HUD_SHOW_CT_ATTACK;
  else n.type = m_bMain ? StageNumberType::HUD_SHOW_HP_HURT : StageNumberType::HUD_SHOW_COMMON_ATTACK;
  n.value = Draw(random, 100, 49999);
  n.showHead = critical;
  n.showMinus = !critical;
  return n;
}

StageNumber Player::ExpNumber(std::mt19937& random) {
  StageNumber n;
  n.type = StageNumberType::HUD_SHOW_EXP_ADD;
  n.value = Draw(random, 1000, 4999);
  n.showHead = true;
  n.showPlus = true;
  return n;
}
