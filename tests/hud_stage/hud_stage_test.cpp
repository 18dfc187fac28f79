// The HUD test stage: characters added, titled and removed through its
// overlay buttons clicked with injected pointer input, the damage show's
// numbers, and what the stage looks like with three characters.
#include "scene/hud_stage/hud_stage.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/input.h"
#include "engine/node.h"
#include "engine/render/camera.h"
#include "hud/hud_setting.h"
#include "hud/hud_title_render.h"
#include "hud_fixture.h"
#include "scene/hud_stage/player_mng.h"

namespace {

class HudStageTest : public hudtest::HudTest {
 protected:
  HudStageTest() : HudTest({.init = false}) {
    camera->node()->Destroy();  // the stage brings its own
    mng = HudStage::Build();
    mng->showNumber = [this](engine::Node& n, const StageNumber& number) { shown.push_back({n.name(), number}); };
    Step(2);
  }

  // A press and release at the button's centre, as the mouse does it.
  void Click(const std::string& label) {
    for (const PlayerMng::Button& b : mng->Buttons()) {
      if (label != b.label) continue;
      engine::Input& input = player->input();
      const engine::Vec2 at{b.x + b.w / 2, options.height - (b.y + b.h / 2)};  // input counts from the bottom
      input.InjectPointer(at);
      Step(1);
      input.InjectButton(0, true);
      Step(1);
      input.InjectButton(0, false);
      Step(1);  // the overlay takes the click at the end of this frame
      Step(1);  // and what it added starts in the next
      return;
    }
    ADD_FAILURE() << "no button " << label;
  }

  // Whether the title shows the PK flag picture.
  static bool HasPkFlag(const HUDTitleInfo& title) {
    for (int32_t i = 0; i < title.m_nTitleNumb; ++i)
      if (title.m_TitleLine[static_cast<size_t>(i)].m_nSpriteID == HudSetting::Instance().m_nPKFlagPic) return true;
    return false;
  }

  PlayerMng* mng = nullptr;
  std::vector<std::pair<std::string, StageNumber>> shown;
};

TEST_F(HudStageTest, TheFirstCharacterIsTheMainOneWithoutAPkFlag) {
  ASSERT_NE(HudSetting::Instance().m_nPKFlagPic, 0) << "the demo's settings name a PK flag picture";
  for (int i = 0; i < 3; ++i) Click("添加角色");
  ASSERT_EQ(mng->m_Players.size(), 3u);
  EXPECT_EQ(mng->m_nMainID, 1);
  const struct {
    int id;
    bool main, pkFlag;
  } expected[] = {{1, true, false}, {2, false, true}, {3, false, true}};
  for (const auto& e : expected) {
    Player* p = mng->m_Players.at(e.id).Get();
    ASSERT_NE(p, nullptr);
    const engine::Node& cube = *p->node();
    EXPECT_EQ(p->m_szName, "Player" + std::to_string(e.id));
    EXPECT_EQ(p->m_bMain, e.main) << cube.name();
    const engine::Vec3 at = cube.position();
    EXPECT_EQ(at.y, 0);
    for (float c : {at.x, at.z}) {
      EXPECT_EQ(c, std::floor(c)) << cube.name() << " stands on whole numbers";
      EXPECT_GE(c, -5);
      EXPECT_LE(c, 4);
    }
    EXPECT_EQ(cube.localScale().x, 0.2f);
    HUDTitleInfo* title = Title(p->m_nTitleIns);
    ASSERT_NE(title, nullptr) << cube.name();
    EXPECT_EQ(title->m_bIsMain, e.main);
    EXPECT_EQ(HasPkFlag(*title), e.pkFlag) << cube.name();
    EXPECT_EQ(title->GetBloodType(), HUDBloodType::Blood_Red);
  }

  // Removing them all releases their titles and empties the table.
  std::vector<int32_t> titles;
  for (auto& [id, p] : mng->m_Players) titles.push_back(p->m_nTitleIns);
  Click("删除角色");
  EXPECT_TRUE(mng->m_Players.empty());
  for (int32_t id : titles) EXPECT_EQ(Title(id), nullptr) << "title " << id;
  // The next one added is the main character again.
  Click("添加角色");
  EXPECT_TRUE(mng->m_Players.begin()->second->m_bMain);
}

TEST_F(HudStageTest, DamageShowSendsNumbersUntilStopped) {
  Click("添加角色");
  Click("添加角色");
  Click("显示伤害");
  ASSERT_TRUE(mng->m_bShowDamage);
  EXPECT_EQ(mng->Buttons()[2].label, std::string("停止显示")) << "the label names the next action";
  Step(600);  // ten seconds: about thirty rounds
  const std::set<StageNumberType> mainHurt{StageNumberType::HUD_SHOW_HP_HURT, StageNumberType::HUD_SHOW_CT_ATTACKED};
  const std::set<StageNumberType> otherHurt{StageNumberType::HUD_SHOW_COMMON_ATTACK, StageNumberType::HUD_SHOW_CT_ATTACK};
  int rounds = 0, critical = 0;
  for (const auto& [name, n] : shown) {
    if (n.type == StageNumberType::HUD_SHOW_EXP_ADD) {
      EXPECT_EQ(name, "Player1") << "only the main character gains experience";
      EXPECT_TRUE(n.showHead && n.showPlus);
      EXPECT_GE(n.value, 1000);
      EXPECT_LE(n.value, 4999);
      ++rounds;
      continue;
    }
    EXPECT_TRUE((name == "Player1" ? mainHurt : otherHurt).count(n.type)) << name << " " << int(n.type);
    const bool crit = n.type == StageNumberType::HUD_SHOW_CT_ATTACKED || n.type == StageNumberType::HUD_SHOW_CT_ATTACK;
    critical += crit;
    EXPECT_EQ(n.showHead, crit);
    EXPECT_EQ(n.showMinus, !crit);
    EXPECT_GE(n.value, 100);
    EXPECT_LE(n.value, 49999);
  }
  EXPECT_GE(rounds, 28);
  EXPECT_LE(rounds, 33) << "one round every 0.3 s and a bit";
  EXPECT_EQ(shown.size(), 3u * rounds);
  EXPECT_GT(critical, 0);
  EXPECT_LT(critical, rounds) << "critical hits are the exception";

  Click("停止显示");
  const size_t before = shown.size();
  Step(60);
  EXPECT_EQ(shown.size(), before);
}

TEST_F(HudStageTest, TestListGivesAnArrayOfItsThreeItems) {
  EXPECT_EQ(PlayerMng::TestList(), (std::vector<int32_t>{1, 2, 3}));
  Click("测试List");
  EXPECT_TRUE(log.Contains("测试List: 3 items"));
}

TEST_F(HudStageTest, TheStageWithThreeCharacters) {
  for (int i = 0; i < 3; ++i) Click("添加角色");
  EXPECT_TRUE(rendertest::MatchesGolden(*Frame(), "hud_stage_three_characters"));
}

}  // namespace
