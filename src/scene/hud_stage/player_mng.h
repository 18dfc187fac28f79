#pragma once
// The HUD test stage: four overlay buttons add characters (cubes with
// titles), remove them all, toggle a damage show of floating numbers and
// check the integer list container.
#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "scene/hud_stage/stage_player.h"

class PlayerMng final : public engine::Behaviour {
 public:
  const char* TypeName() const override { return "PlayerMng"; }

  // The HUD settings and font templates the stage starts the HUD with.
  std::string settingsPath = "Assets/Prefabs/HudSetting.prefab";
  std::string fontPath = "Assets/Prefabs/HudFont.prefab";
  // The font the buttons' Chinese texts are drawn with.
  std::string overlayFontPath = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
  uint32_t randomSeed = 155;  // spreads the first three characters apart
  // Where the damage show's numbers go (the HUD's number renderer).
  std::function<void(engine::Node&, const StageNumber&)> showNumber;

  std::map<int32_t, engine::Handle<Player>> m_Players;
  int32_t m_nIDCounter = 0;
  int32_t m_nMainID = 0;
  bool m_bShowDamage = false;

  // The buttons' actions.
  Player* AddPlayer();
  void DeleteAllPlayers();
  void ToggleDamageShow() { m_bShowDamage = !m_bShowDamage; }
  // Adds 1, 2, 3 to an integer list and returns it as an array.
  static std::vector<int32_t> TestList();

  // The labels and rectangles (x, y, width, height; top-left origin) of the buttons.
  struct Button {
    const char* label;
    float x, y, w, h;
  };
  std::vector<Button> Buttons() const;

 protected:
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void DrawButtons();
  void ShowDamage();

  std::mt19937 random_;
  float lastShow_ = 0;
  bool started_ = false;
};
