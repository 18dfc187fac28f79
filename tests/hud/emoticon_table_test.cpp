// The emoticon table: HUDSystem::Init reads the table the art build writes
// beside the atlas catalogue; a missing or damaged one is logged with its
// path and the bubbles still show.
#include <gtest/gtest.h>

#include "atlas/c_atlas_mng.h"
#include "atlas/ui_sprite_gif.h"
#include "engine/node.h"
#include "engine/render/camera.h"
#include "engine/render/command_buffer.h"
#include "hud/hud_emoticons.h"
#include "hud/hud_system.h"
#include "hud/hud_talk.h"
#include "hud_fixture.h"

namespace {

using hudtest::HudTest;

class EmoticonTableTest : public HudTest {
 protected:
  EmoticonTableTest() : HudTest({.init = false}) { UISpriteGifManager::Instance().SetSpriteCfgConfig(nullptr); }
  ~EmoticonTableTest() override { UISpriteGifManager::Instance().SetSpriteCfgConfig(nullptr); }
  std::string SpriteName(int32_t id) {
    const auto* sprite = CAtlasMng::instance()->GetSpriteByID(id);
    return sprite ? sprite->name : "";
  }
};

TEST_F(EmoticonTableTest, TheDemosTableIsReadAtInit) {
  HUDSystem::Init(hudtest::kSettingsPath, hudtest::kFontPath);
  UISpriteGifManager& gifs = UISpriteGifManager::Instance();
  for (int32_t id : {1, 2, 3, 4}) {
    EXPECT_TRUE(gifs.IsValidGif(id)) << id;
    EXPECT_EQ(gifs.GetSpriteGifWidth(id), 22) << id;
  }
  EXPECT_EQ(gifs.GetMaxGifID(), 4);
  // Frames name sprites of the HUD atlases, resolved through the catalogue.
  UISpriteGif* smile = gifs.GetSpriteGif(1);
  ASSERT_NE(smile, nullptr);
  std::vector<std::string> frames;
  for (UISpriteGifFrame& f : smile->m_FrameInfo) frames.push_back(SpriteName(f.m_nSpriteID()));
  EXPECT_EQ(frames, (std::vector<std::string>{"emo_smile_0", "emo_smile_1", "emo_smile_2", "emo_smile_1"}));
  EXPECT_FALSE(log.Contains("emoticon table"));
}

TEST_F(EmoticonTableTest, AMissingOrDamagedTableIsLoggedAndBubblesStillShow) {
  // A table of one animation with one frame, then the same cut short.
  UISpriteGifConfig one;
  one.gifList.emplace_back();
  one.gifList[0].ID = 9;
  one.gifList[0].frame.emplace_back();
  one.gifList[0].frame[0].SpriteName = "emo_heart_0";
  CSerialize ar(SerializeType::write);
  one.Serialize(ar);
  const std::string whole(reinterpret_cast<const char*>(ar.GetBuffer().data()), static_cast<size_t>(ar.GetBufferSize()));
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case damaged[] = {
      {"cut short", whole.substr(0, whole.size() - 3)},
      {"trailing bytes", whole + "xx"},
      {"a negative count", std::string("\xff\xff\xff\xff", 4)},
  };
  for (const Case& c : damaged) {
    SCOPED_TRACE(c.what);
    log.lines.clear();
    Serve(hud_emoticons::kTablePath, c.bytes);
    EXPECT_FALSE(hud_emoticons::LoadTable());
    EXPECT_TRUE(log.Contains(std::string("emoticon table ") + hud_emoticons::kTablePath + " is damaged or truncated"))
        << log.All();
    EXPECT_FALSE(UISpriteGifManager::Instance().IsValidGif(9));
    Step(1);  // the asset system lets the unused request go in its next update
  }
  Serve(hud_emoticons::kTablePath, whole);
  EXPECT_TRUE(hud_emoticons::LoadTable());
  EXPECT_TRUE(UISpriteGifManager::Instance().IsValidGif(9));
  Step(1);
  // The HUD starts without a table, and a bubble with an emoticon still
  // shows its text and frame.
  UISpriteGifManager::Instance().SetSpriteCfgConfig(nullptr);
  Refuse(hud_emoticons::kTablePath);
  log.lines.clear();
  HUDSystem::Init(hudtest::kSettingsPath, hudtest::kFontPath);
  EXPECT_TRUE(log.Contains(std::string("emoticon table ") + hud_emoticons::kTablePath + " did not load")) << log.All();
  HUDSystem::ShowTalk(Character("speaker", {0, -1, 0}), "hello [6#1]", 0, 5, 0);
  Step(2);
  const auto& buffers = camera->GetCommandBuffers(engine::CameraEvent::AfterImageEffects);
  ASSERT_FALSE(buffers.empty());
  EXPECT_GE(buffers.front()->sizeInCommands(), 2u);  // the frame and the text
}

}  // namespace
