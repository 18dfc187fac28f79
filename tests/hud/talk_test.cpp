// Chat bubbles: wrapping, the background around the text, replacement,
// expiry and hiding, emoticon frames, and what a bubble looks like.
#include "hud/hud_talk.h"

#include <gtest/gtest.h>

#include <map>

#include "atlas/ui_sprite_gif.h"
#include "engine/node.h"
#include "engine/render/camera.h"
#include "engine/render/command_buffer.h"
#include "engine/render/texture.h"
#include "hud/hud_mesh.h"
#include "hud/hud_setting.h"
#include "hud/hud_system.h"
#include "hud/hud_text_parse.h"
#include "hud/hud_title_render.h"
#include "hud/hud_vertex.h"
#include "hud_fixture.h"

namespace {

using hudtest::HudTest;
using Talks = HUDTalk::HUDTalkRender;

class TalkTest : public HudTest {
 protected:
  TalkTest() { speaker = Character("speaker", {0, -1.5f, 0}); }
  // A new bubble is the last one in the renderer's list, so that is the one returned. Each call
  // uses the same speaker, so a second call replaces the first bubble.
  HUDTalk& Show(const std::string& text, float seconds = 5) {
    HUDSystem::ShowTalk(speaker, text, 0, seconds, 0);
    return *Talks::Instance().TalkAt(Talks::Instance().talkCount() - 1);
  }
  // Counts the commands of the first buffer attached at this camera event, and gives 0 when none
  // is attached. Call it after a Step, since the buffers are filled during a frame.
  size_t Draws() const {
    const auto& buffers = camera->GetCommandBuffers(engine::CameraEvent::AfterImageEffects);
    return buffers.empty() ? 0 : buffers.front()->sizeInCommands();
  }
  engine::Node* speaker;
};

TEST_F(TalkTest, TheBackgroundFramesTheTextWithItsBorders) {
  HUDTalk& t = Show("Hello");
  const HUDTextParse& parse = HUDTextParse::Instance();
  const HUDCharInfo& last = parse.m_Sprites[static_cast<size_t>(parse.m_SpriteCount - 1)];
  // The parser is shared and still holds the units of the last text shown, so the text's width can
  // be read from its last unit: left edge, plus width, plus one pixel of gap.
  const int32_t textWidth = last.nX + last.SpriteWidth + 1;  // the trailing gap counts
  const HudSetting& s = HudSetting::Instance();
  ASSERT_GE(t.m_aSprite.size, 9);
  // Quad 0 carries the size of the whole frame, so it is the text's size with a border added on
  // both sides.
  EXPECT_EQ(t.m_aSprite[0]->width, textWidth + 2 * s.TalkBorderWidth);
  EXPECT_EQ(t.m_aSprite[0]->height, parse.LineHeight[0] + 2 * s.TalkBorderHeight);
}

TEST_F(TalkTest, LongTextsWrapAndBreaksStartLinesAfterAGap) {
  Show(std::string(80, 'm'));
  const HUDTextParse& parse = HUDTextParse::Instance();
  int32_t firstOfSecond = -1;
  for (int32_t i = 0; i < parse.m_SpriteCount; ++i)
    if (parse.m_Sprites[static_cast<size_t>(i)].nLine == 1) {
      firstOfSecond = i;
      break;
    }
  // Fails both when nothing wrapped, which leaves -1, and when the very first character was
  // already pushed to the second line.
  ASSERT_GT(firstOfSecond, 0);
  EXPECT_EQ(parse.m_Sprites[static_cast<size_t>(firstOfSecond)].nX, 0);
  for (int32_t i = 0; i < parse.m_SpriteCount; ++i) {
    const HUDCharInfo& u = parse.m_Sprites[static_cast<size_t>(i)];
    EXPECT_LE(u.nX + u.SpriteWidth, HudSetting::Instance().m_nTalkWidth);
  }
  // The escaped text is a backslash followed by n, not a real line feed. It parses to five units:
  // a, b, the break, c, d.
  Show("ab\\ncd");
  ASSERT_EQ(parse.m_SpriteCount, 5);
  EXPECT_EQ(parse.m_Sprites[2].nLine, 1);  // the break sits at the start of the new line
  // The break has no width but still counts as a unit of the new line, so the c after it starts
  // one character gap in rather than at 0.
  EXPECT_EQ(parse.m_Sprites[3].nX, HudSetting::Instance().TalkTitle[0].CharGap);
  EXPECT_GT(parse.m_Sprites[0].nY, -1);
}

TEST_F(TalkTest, ABubbleTakesAsManyLinesAsItsTextNeeds) {
  std::string text;
  for (int i = 0; i < 150; ++i) text += "x\\n";
  HUDTalk& t = Show(text + "end");
  const HUDTextParse& parse = HUDTextParse::Instance();
  const HUDCharInfo& last = parse.m_Sprites[static_cast<size_t>(parse.m_SpriteCount - 1)];
  EXPECT_EQ(last.nLine, 150);
  ASSERT_GE(parse.LineHeight.size(), 151u);
  EXPECT_GT(t.m_aSprite[0]->height, 151 * parse.LineHeight[0]);  // the frame holds every line
}

TEST_F(TalkTest, ANewBubbleReplacesTheOldOneAtOnce) {
  HUDTalk& first = Show("first");
  Step(2);
  ASSERT_GT(first.m_aSprite.size, 0);
  Show("second");
  // Checked before any Step, so the old quads must have been released inside ShowTalk and not by a
  // later frame.
  EXPECT_EQ(first.m_aSprite.size, 0);  // its quads went back at once
  Step(2);
  EXPECT_EQ(Talks::Instance().talkCount(), 1u);
}

TEST_F(TalkTest, BubblesExpireOnTimeAndHidingOnlyStopsTheDrawing) {
  HUDTalk& t = Show("short", 0.5f);  // below a second: the settings' 5 seconds
  EXPECT_FLOAT_EQ(t.m_fEndTime - t.m_fStartTime, HudSetting::Instance().m_fTalkShowTime);
  Step(2);
  // Kept for the comparison after ShowAllTalk: the same number of draws must come back, since
  // hiding leaves the bubble and its quads alive.
  const size_t shown = Draws();
  EXPECT_GE(shown, 2u);  // the background's atlas and the text
  Talks::Instance().HideAllTalk();
  Step(2);
  EXPECT_EQ(Draws(), 0u);
  Talks::Instance().ShowAllTalk();
  Step(1);
  EXPECT_EQ(Draws(), shown);
  // Five frames have already passed, so these 300 take the bubble to about 5.08 s, just beyond its
  // 5 s. The bubble is then gone from the list as well, not merely undrawn.
  Step(60 * 5);
  EXPECT_EQ(Draws(), 0u);
  EXPECT_EQ(Talks::Instance().talkCount(), 0u);
}

TEST_F(TalkTest, EmoticonsStepThroughTheirFrames) {
  UISpriteGif gif;
  gif.m_nID = 7;
  gif.m_nWidth = gif.m_nHeight = 20;
  // The gap is how long a frame stays before the next one: 0.1 s for the star, then 0.5 s for the
  // gem.
  for (auto [name, gap] : {std::pair{"icon_star", 0.1f}, {"icon_gem", 0.5f}, {"icon_crown", 0.1f}}) {
    UISpriteGifFrame f;
    f.m_SpriteName = name;
    f.m_fNextGapTime = gap;
    gif.m_FrameInfo.push_back(f);
  }
  UISpriteGifManager::Instance().m_SpriteGif[7] = gif;
  HUDGif anim;
  anim.InitGif(7);
  // Update returns true only in the call that changes the frame. 0.05 s is short of the first 0.1
  // s, and 0.11 s in total passes it.
  EXPECT_FALSE(anim.Update(0.05f));
  EXPECT_TRUE(anim.Update(0.06f));  // a little more than 0.1 s
  EXPECT_EQ(anim.m_nCurFrame, 1);
  EXPECT_FALSE(anim.Update(0.45f));
  EXPECT_TRUE(anim.Update(0.06f));  // a further 0.5 s
  EXPECT_EQ(anim.m_nCurFrame, 2);
  HUDGif unknown;
  unknown.InitGif(99);
  // An id that is not registered has no frames, so even ten seconds change nothing and the sprite
  // stays 0.
  EXPECT_FALSE(unknown.Update(10));
  EXPECT_EQ(unknown.GetSpriteID(), 0);
  // In a bubble the quad follows the frames into the meshes of their sprites.
  HUDTalk& t = Show("look [6#7]");
  ASSERT_EQ(t.m_HyperlinkNode.size, 1);
  const int32_t before = t.m_HyperlinkNode[0]->SpriteID;
  // 12 frames are 0.2 s: past the star's 0.1 s, and well before the gem's further 0.5 s is over.
  Step(12);
  EXPECT_NE(t.m_HyperlinkNode[0]->SpriteID, before);
  UISpriteGifManager::Instance().m_SpriteGif.erase(7);
}

TEST_F(TalkTest, AnEmoticonsNewFrameRebuildsOnlyTheMeshOfItsQuad) {
  HUDTalk& t = Show("心跳 [6#4] beat");  // the demo's heart: 0.18 s, then 0.3 s
  Step(2);
  ASSERT_EQ(t.m_HyperlinkNode.size, 1);
  // The quad itself stays the same object when the emoticon changes frame; only its sprite
  // changes. That is why the pointer can be held across the steps below.
  const HUDVertex* heart = t.m_HyperlinkNode[0];
  std::map<const HUDMesh*, int64_t> before;
  for (int32_t i = 0; i < t.m_MeshRender.m_ValidList.size; ++i)
    before[t.m_MeshRender.m_ValidList[i]] = t.m_MeshRender.m_ValidList[i]->rebuildCount();
  ASSERT_GE(before.size(), 3u);  // the frame's atlas, the icons' atlas, the text
  const int32_t first = heart->SpriteID;
  int frames = 0;
  // The bound of 30 frames, half a second, ends the loop even if the emoticon never changes; the
  // assertion after it then reports that.
  while (heart->SpriteID == first && frames < 30) {
    Step(1);
    ++frames;
  }
  ASSERT_NE(heart->SpriteID, first);
  // 0.18 s is 10.8 frames, and two were spent before the loop, so the change cannot come before
  // the ninth step counted here.
  EXPECT_GE(frames, 9);  // not before 0.18 s
  Step(1);               // the meshes take it in the next frame
  for (const auto& [mesh, count] : before)
    EXPECT_EQ(mesh->rebuildCount(), count + (mesh == heart->hudMesh ? 1 : 0)) << "mesh of atlas " << mesh->AtlasID();
}

TEST_F(TalkTest, AWrappedMixedBubbleWithAnIconAndAnEmoticon) {
  HUDSystem::ShowTalk(speaker,
                      "[ffe080]旅行者[-], the bridge by the mill [5#icon_gem] is open again. 快去吧, before night falls! [6#1]",
                      2.0f, 5, 0);
  Step(3);  // the smile is on its first frame for 1.6 s
  auto frame = Frame();
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(rendertest::MatchesGolden(*frame, "hud_talk_mixed_emoticon"));
}

TEST_F(TalkTest, ABubbleOverACharacter) {
  // The title and the bubble hang on the same character, so the picture also fixes how the two are
  // placed against each other.
  const int32_t id = HUDSystem::CreateTitle(speaker, 0);
  HUDSystem::PushTextIntoTitle(id, "Speaker", Plain(), true);
  HUDSystem::ShowTalk(speaker, "[ffe080]Well met![-] The road north is [5#flag_pk] closed, take the bridge by the mill instead.",
                      2.0f, 5, 0);
  Step(3);
  auto frame = Frame();
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(rendertest::MatchesGolden(*frame, "hud_talk_bubble"));
}

}  // namespace
