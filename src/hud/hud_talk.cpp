/*
 * Builds chat bubbles from rich text and carries them from creation to removal.
 * HUDTalkRender::ShowTalk erases the node's old bubble, sets up the position, and has HUDTalk lay
 * out its quads with the shared parser and sort them into meshes. In each update pass UpdateLogic
 * then follows the node, fills the meshes, steps the emoticons and returns the quads of ended
 * bubbles. TryRenderTalk later drops the ended bubbles from the list and records the rest.
 * m_bMeshDirty links the two: changes to the quads set it, and recording clears it.
 */
#include "hud/hud_talk.h"

#include <algorithm>

#include "atlas/c_atlas_mng.h"
#include "atlas/ui_sprite_gif.h"
#include "engine/node.h"
#include "engine/player.h"
#include "engine/render/camera.h"
#include "engine/render/command_buffer.h"
#include "hud/hud_mesh.h"
#include "hud/hud_setting.h"
#include "hud/hud_text_parse.h"
#include "hud/hud_title_info.h"
#include "hud/hud_title_render.h"
#include "hud/hud_vertex.h"

namespace {

HUDTalk::HUDTalkRender* g_talks = nullptr;  // kept to the end of the process, like the title renderer

// With no current player the delta is 0, so emoticons hold their frame.
float FrameDelta() {
  engine::Player* p = engine::Player::Current();
  return p ? p->time().deltaTime : 0.0f;
}

}  // namespace

// --- emoticons ---------------------------------------------------------------

void HUDGif::InitGif(int32_t emoticonID) {
  m_FrameInfo = UISpriteGifManager::Instance().GetSpriteGif(emoticonID);
  // An emoticon without frames is treated like an unknown one. GetSpriteID indexes the frame list
  // with no size check and relies on this.
  if (m_FrameInfo && m_FrameInfo->m_FrameInfo.empty()) m_FrameInfo = nullptr;
  m_fPassTime = 0;
  m_nCurFrame = 0;
}

bool HUDGif::Update(float delta) {
  if (!m_FrameInfo || m_FrameInfo->m_FrameInfo.size() <= 1) return false;
  m_fPassTime += delta;
  const float gap = m_FrameInfo->m_FrameInfo[static_cast<size_t>(m_nCurFrame)].m_fNextGapTime;
  if (m_fPassTime <= gap) return false;
  // Takes off just the gap, so the overshoot counts towards the next frame: with a gap of 0.1 and
  // 0.13 seconds passed, 0.03 carries over.
  m_fPassTime -= gap;
  m_nCurFrame = (m_nCurFrame + 1) % static_cast<int32_t>(m_FrameInfo->m_FrameInfo.size());
  return true;
}

int32_t HUDGif::GetSpriteID() {
  return m_FrameInfo ? m_FrameInfo->m_FrameInfo[static_cast<size_t>(m_nCurFrame)].m_nSpriteID() : 0;
}

// --- one bubble ----------------------------------------------------------------

HUDTalk::~HUDTalk() { ReleaseTalk(); }

// Atlas 0 marks glyph quads, which go to the font mesh; other quads go to the mesh of their atlas.
// The quad remembers its mesh so that UpdateGif can take it out again and RebuildCharUV can mark
// it dirty.
void HUDTalk::PutInMesh(HUDVertex* q) {
  HUDMesh* mesh = q->AtlasID == 0 ? m_MeshRender.FontMesh() : m_MeshRender.QueryMesh(q->AtlasID);
  mesh->PushHUDVertex(q);
  q->hudMesh = mesh;
}

// Works in passes over the parser's units: measure, wrap, place, then fit the background. The
// units live in the shared parser and the next ParseText overwrites them, so what is needed later,
// such as m_szTalk, is copied here.
void HUDTalk::ShowTalk(const std::string& text, int32_t colourIndex) {
  const HudSetting& s = HudSetting::Instance();
  const HudTitleAttribute style = HudTitleLabelSet(s.TalkTitle).GetTitle(colourIndex);
  const int32_t maxWidth = s.m_nTalkWidth;
  engine::Font* font = GetHUDTitleDynamicFont();
  HUDTextParse& parse = HUDTextParse::Instance();
  parse.ParseText(text);
  // The extra "o" is requested because its width stands in for that of a space below.
  if (font) font->RequestCharactersInTexture(parse.m_szText + "o");
  const int32_t fontHeight = font ? font->lineHeight() : 0;
  m_szTalk = parse.m_szText;
  m_HyperlinkNode.Clear();
  // The background first, so the text lies over it.
  const int32_t background = PushSlicedQuads(s.m_nTalkBk, maxWidth, 100);
  // The background went in with a placeholder height of 100, as the text is not measured yet; its
  // quads get their real size at the end.
  const bool hasBackground = m_aSprite.size > background;

  // Measure every unit.
  engine::CharacterInfo glyph;
  // -1 means not measured yet. A missing glyph stores 0, so the lookup is not repeated for later
  // spaces.
  int32_t spaceWidth = -1;
  CAtlasMng* mng = CAtlasMng::instance();
  for (int32_t i = 0; i < parse.m_SpriteCount; ++i) {
    HUDCharInfo& u = parse.m_Sprites[static_cast<size_t>(i)];
    // The size written in a tag holds where no branch below replaces it, as for a fixed-size space
    // or an icon whose sprite is not found.
    int32_t w = u.SpriteWidth, h = u.SpriteHeight;
    if (u.bChar) {
      if (u.ch == u' ') {
        if (spaceWidth < 0) spaceWidth = font && font->GetCharacterInfo(U'o', glyph) ? HUDVertex::GetCharWidth(glyph) : 0;
        w = spaceWidth;
        h = fontHeight;
      } else if (font && font->GetCharacterInfo(u.ch, glyph)) {
        w = HUDVertex::GetCharWidth(glyph);
        h = glyph.glyphHeight();
      } else {
        w = h = 0;
      }
    } else if (u.CharType == UIFontUnitType::UnitType_Gif) {
      w = UISpriteGifManager::Instance().GetSpriteGifWidth(u.SpriteID);
      h = UISpriteGifManager::Instance().GetSpriteGifHeight(u.SpriteID);
    } else if (u.CharType == UIFontUnitType::UnitType_Icon) {
      if (UISpriteInfo* sprite = mng ? mng->GetSpriteByID(u.SpriteID) : nullptr) {
        // Adding 0.5 before the cast rounds to the nearest whole size instead of cutting down.
        w = static_cast<int32_t>(sprite->outer.width + 0.5f);
        h = static_cast<int32_t>(sprite->outer.height + 0.5f);
      }
    }
    u.SpriteWidth = static_cast<int16_t>(std::clamp(w, 0, 32767));
    u.SpriteHeight = static_cast<int16_t>(std::clamp(h, 0, 32767));
  }

  // Wrap into lines; line tops first.
  std::vector<int16_t>& lineHeight = parse.LineHeight;
  auto setLine = [&lineHeight](int32_t line, int32_t height) {
    // Past the parser's lines, the scratch array grows (a long bubble is rare).
    if (line >= static_cast<int32_t>(lineHeight.size())) lineHeight.resize(static_cast<size_t>(line) * 2 + 1, 0);
    lineHeight[static_cast<size_t>(line)] = static_cast<int16_t>(std::min(height, 32767));
  };
  int32_t x = 0, y = 0, line = 0, tallest = fontHeight, textWidth = 0;
  for (int32_t i = 0; i < parse.m_SpriteCount; ++i) {
    HUDCharInfo& u = parse.m_Sprites[static_cast<size_t>(i)];
    // A unit that would pass the maximum width starts a new line: at x 90, a unit 15 wide reaches
    // 105 and wraps when the maximum is 100. Units are not split, so one wider than the maximum
    // sticks out.
    if (x + u.SpriteWidth > maxWidth || u.CharType == UIFontUnitType::UnitType_Enter) {
      setLine(line, tallest);
      y += tallest + style.LineGap;
      x = 0;
      // Starting from the font height keeps a line without tall units, or an empty one, at normal
      // text height.
      tallest = fontHeight;
      ++line;
    }
    u.nX = x;
    u.nY = y;
    u.nLine = line;
    x += style.CharGap + u.SpriteWidth;
    tallest = std::max(tallest, static_cast<int32_t>(u.SpriteHeight));
    // x already includes the gap after the unit, so the text width ends with one character gap.
    textWidth = std::max(textWidth, x);
  }
  // The loop closes a line when the next one starts, so the last line is closed here.
  setLine(line, tallest);
  const int32_t textHeight = y + tallest;

  // Content quads, at their line's bottom measured up from the text's bottom.
  const int32_t content = m_aSprite.size;
  for (int32_t i = 0; i < parse.m_SpriteCount; ++i) {
    HUDCharInfo& u = parse.m_Sprites[static_cast<size_t>(i)];
    const float ux = static_cast<float>(u.nX);
    const float uy = static_cast<float>(textHeight - u.nY - lineHeight[static_cast<size_t>(u.nLine)]);
    if (u.bChar) {
      if (!font || !font->GetCharacterInfo(u.ch, glyph)) continue;
      PushStyledChar(glyph, u.ch, ux, uy, style, u.bCustomColor ? &u.CustomColor : nullptr);
    } else if (u.CharType == UIFontUnitType::UnitType_Gif) {
      // The bubble owns the animation state and the quad keeps a bare pointer to it. Holding it by
      // unique_ptr leaves that address valid when the vector grows.
      gifs_.push_back(std::make_unique<HUDGif>());
      HUDGif* gif = gifs_.back().get();
      gif->InitGif(u.SpriteID);
      HUDVertex* q = PushSprite(gif->GetSpriteID(), u.SpriteWidth, u.SpriteHeight, ux, uy);
      q->hudGif = gif;
      m_HyperlinkNode.Add(q);
      m_bHaveHyperlink = true;
    } else if (u.CharType == UIFontUnitType::UnitType_Icon) {
      PushSprite(u.SpriteID, u.SpriteWidth, u.SpriteHeight, ux, uy);
    }
  }

  const int32_t half = textWidth / 2;
  if (hasBackground) {
    // The border counts on both sides: a text 100 wide with a border of 10 needs a background 120
    // wide.
    const int32_t w = textWidth + 2 * s.TalkBorderWidth, h = textHeight + 2 * s.TalkBorderHeight;
    for (int32_t i = background; i < content; ++i) {
      m_aSprite[i]->width = static_cast<int16_t>(w);
      m_aSprite[i]->height = static_cast<int16_t>(h);
    }
    SlicedFill(s.m_nTalkBk, w, h, background, 1);
    // Content starts at -half, which centres it on the anchor; the background starts one border
    // further left and lower.
    Offset(background, content, static_cast<float>(-half - s.TalkBorderWidth),
           static_cast<float>(s.m_nTalkBkOffsetY - s.TalkBorderHeight));
  }
  Offset(content, m_aSprite.size, static_cast<float>(-half), 0);
  // Quads enter their meshes last, when sizes and offsets are settled, and in list order with the
  // background first.
  for (int32_t i = 0; i < m_aSprite.size; ++i) PutInMesh(m_aSprite[i]);
}

void HUDTalk::CheckPos(bool cameraDirty, engine::Vec3 cameraPos) {
  engine::Node* node = m_tf.Get();
  if (!node) {
    // The node is gone: an end time of 0 makes UpdateLogic, which tests for expiry after this
    // call, release the quads in the same pass.
    m_fEndTime = 0;
    return;
  }
  engine::Vec3 anchor = node->position();
  anchor.y += m_fOffsetY;
  const engine::Vec3 d = anchor - m_vPos;
  // The squared distance is compared, so the threshold is a move of 0.001. m_vPos stays as it was
  // on a skipped update, so a slow drift adds up until it passes the threshold.
  if (!cameraDirty && d.Dot(d) < 0.000001f) return;
  m_vPos = anchor;
  CaleCameraScale(cameraPos);
  if (engine::Camera* camera = HUDMesh::GetHUDMainCamera()) {
    const engine::Vec3 screen = camera->WorldToScreenPoint(anchor);
    m_vScreenPos = {screen.x, screen.y};
  }
  OnChangeScreenPos();
}

void HUDTalk::UpdateGif(bool& dirty, float delta) {
  for (int32_t i = 0; i < m_HyperlinkNode.size; ++i) {
    HUDVertex* q = m_HyperlinkNode[i];
    if (!q->hudGif || !q->hudGif->Update(delta)) continue;
    const int32_t sprite = q->hudGif->GetSpriteID();
    // Neighbouring frames may share a sprite; then the mesh needs no change.
    if (sprite == q->SpriteID) continue;
    dirty = true;
    // The quad leaves its old mesh before its sprite changes, since the new sprite may belong to
    // another atlas. PutInMesh then chooses the mesh afresh.
    if (q->hudMesh) q->hudMesh->EraseHUDVertex(q);
    q->SpriteID = sprite;
    q->InitSprite(q->width, q->height);
    q->Scale = m_fScale;
    PutInMesh(q);
  }
}

void HUDTalk::RebuildCharUV(UIFont* font) {
  engine::Font* dynamic = GetHUDTitleDynamicFont();
  if (!dynamic) return;
  // The characters are requested again before their glyphs are read, because a rebuilt font
  // texture need not hold them. Quads whose glyph is still not found keep their old coordinates.
  dynamic->RequestCharactersInTexture(m_szTalk);
  engine::CharacterInfo glyph;
  for (int32_t i = 0; i < m_aSprite.size; ++i) {
    HUDVertex* q = m_aSprite[i];
    if (q->AtlasID != 0 || !dynamic->GetCharacterInfo(q->ch, glyph)) continue;
    q->RebuildCharUV(glyph);
    if (q->hudMesh) q->hudMesh->VertexDirty();
  }
  m_MeshRender.OnChangeFont(font);
}

// The emoticon list points to the same quads that ClearSprite gives up, so both are emptied
// together. This can run several times for one bubble: on erase, on expiry, on removal and on
// destruction.
void HUDTalk::ReleaseTalk() {
  ClearSprite();
  m_HyperlinkNode.Clear();
}

// --- the bubble renderer ---------------------------------------------------------

HUDTalk::HUDTalkRender& HUDTalk::HUDTalkRender::Instance() {
  engine::Player* player = engine::Player::Current();
  const unsigned long long serial = player ? player->serial() : 0;
  // The renderer belongs to one player. When the serial changes it is deleted together with its
  // bubbles, and a new one starts empty.
  if (g_talks && g_talks->playerSerial_ != serial) {
    delete g_talks;
    g_talks = nullptr;
  }
  if (!g_talks) {
    g_talks = new HUDTalkRender();
    g_talks->playerSerial_ = serial;
  }
  return *g_talks;
}

HUDTalk::HUDTalkRender::~HUDTalkRender() = default;

void HUDTalk::HUDTalkRender::ShowTalk(engine::Node* node, const std::string& text, float offsetY, float showTime,
                                      int32_t colourIndex) {
  // Erasing comes before the checks, so the old bubble goes even when there is no camera to show a
  // new one.
  EraseTalk(node);
  engine::Camera* camera = HUDMesh::GetHUDMainCamera();
  if (!camera || !node) return;
  const HudSetting& s = HudSetting::Instance();
  if (showTime < 1) showTime = s.m_fTalkShowTime;
  auto talk = std::make_unique<HUDTalk>(node);
  // Starts at the node itself, without the height offset. CheckPos compares against the raised
  // anchor, so a bubble with an offset is repositioned on its first update.
  talk->m_vPos = node->position();
  talk->m_fOffsetY = s.m_fTalkOffsetY + offsetY;
  talk->m_fStartTime = HudNow();
  talk->m_fEndTime = talk->m_fStartTime + showTime;
  const engine::Vec3 screen = camera->WorldToScreenPoint(talk->m_vPos + engine::Vec3{0, talk->m_fOffsetY, 0});
  talk->m_vScreenPos = {screen.x, screen.y};
  talk->CaleCameraScale(camera->node()->position());
  talk->ShowTalk(text, colourIndex);
  m_TalkList.push_back(std::move(talk));
  m_bMeshDirty = true;
  // Bubbles are updated by the title renderer's per-frame work.
  HUDTitleInfo::HUDTitleRender::Instance().EnsureUpdate();
}

// Ends the node's bubbles but leaves them in the list, without quads, until TryRenderTalk removes
// them.
void HUDTalk::HUDTalkRender::EraseTalk(engine::Node* node) {
  for (size_t i = m_TalkList.size(); i-- > 0;) {
    HUDTalk& t = *m_TalkList[i];
    if (t.m_tf.Get() != node) continue;
    m_bMeshDirty = true;
    t.ReleaseTalk();
    t.m_fEndTime = 0;
  }
}

void HUDTalk::HUDTalkRender::UpdateLogic(bool cameraDirty, engine::Vec3 cameraPos) {
  const float now = HudNow(), delta = FrameDelta();
  for (size_t i = m_TalkList.size(); i-- > 0;) {
    HUDTalk& t = *m_TalkList[i];
    t.CheckPos(cameraDirty, cameraPos);
    t.FillMesh();
    if (t.m_bHaveHyperlink) t.UpdateGif(m_bMeshDirty, delta);
    if (now > t.m_fEndTime) {
      // An ended bubble can stay listed for several passes; testing for quads keeps it from
      // requesting a new recording each time.
      if (t.m_aSprite.size > 0) m_bMeshDirty = true;
      t.ReleaseTalk();
    }
  }
}

// Returns true when the bubbles added commands to the buffer. While bubbles are hidden it returns
// before the cleanup, so ended ones wait in the list until they are shown again.
bool HUDTalk::HUDTalkRender::TryRenderTalk(engine::CommandBuffer& buffer) {
  m_bMeshDirty = false;
  if (m_bHideAllTalk) return false;
  const float now = HudNow();
  // Runs backwards so that erasing an entry does not shift those still to be visited.
  for (size_t i = m_TalkList.size(); i-- > 0;) {
    if (now <= m_TalkList[i]->m_fEndTime) continue;
    m_TalkList[i]->ReleaseTalk();
    m_TalkList[i]->m_MeshRender.Release();
    m_TalkList.erase(m_TalkList.begin() + static_cast<std::ptrdiff_t>(i));
  }
  const size_t before = buffer.sizeInCommands();
  for (const auto& t : m_TalkList) t->Render(buffer);
  return buffer.sizeInCommands() > before;
}

void HUDTalk::HUDTalkRender::OnAllFontChanged(UIFont* font) {
  for (const auto& t : m_TalkList) t->RebuildCharUV(font);
}
