#pragma once
// A character of the HUD test stage: a cube with an overhead title (health
// bar, name, prestige, guild, designation, team icon) and the floating
// numbers of the damage show.
#include <cstdint>
#include <random>
#include <string>

#include "engine/component.h"
#include "hud/hud_title_info.h"

// The HUD settings' number types the stage shows.
enum class StageNumberType : int32_t {
  HUD_SHOW_EXP_ADD = 0,
  HUD_SHOW_HP_HURT = 4,
  HUD_SHOW_COMMON_ATTACK = 5,
  HUD_SHOW_CT_ATTACKED = 6,
  HUD_SHOW_CT_ATTACK = 7,
};

// One floating number as the stage asks for it.
struct StageNumber {
  StageNumberType type = StageNumberType::HUD_SHOW_HP_HURT;
  int64_t value = 0;
  bool showHead = false, showPlus = false, showMinus = false;
};

class Player final : public engine::Behaviour {
 public:
  const char* TypeName() const override { return "Player"; }

  bool m_bMain = false;
  int32_t m_nID = 0;
  int32_t m_nTitleIns = 0;  // HUD title id, 0 = none
  HUDBloodType m_nBloodType = HUDBloodType::Blood_Red;
  float m_fBloodPos = 1;  // health fraction
  std::string m_szName;

  // (Re)builds the title's lines.
  void BuildTitle();
  // A hit: about one in eleven is critical.
  StageNumber HurtNumber(std::mt19937& random) const;
  static StageNumber ExpNumber(std::mt19937& random);

 protected:
  void Start() override;
  void OnDestroy() override;
};
