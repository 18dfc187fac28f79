/*
 * Shows numbers and short texts over nodes as rows of sprite quads that move, scale and fade along
 * the curves of their type. AddHudNumber and AddHudNumberStr run Prepare, NewEntry, one PushSprite
 * per character and Finish, which puts the quads into one mesh per atlas. UpdateLogic, registered
 * with the player's late frame, then animates the entries, recycles expired ones and lets
 * FillMeshRender attach a command buffer to the main camera. Entries move between the linked lists
 * m_ValidList and m_aInvalid, while entries_ owns them. Numbers are dropped while there is no HUD
 * main camera or Suppressed() holds.
 */
#include "hud/hud_number_render.h"

#include <algorithm>
#include <cmath>

#include "atlas/c_atlas_mng.h"
#include "engine/node.h"
#include "engine/player.h"
#include "engine/render/camera.h"
#include "engine/render/command_buffer.h"
#include "hud/hud_mesh.h"
#include "hud/hud_title_info.h"
#include "hud/hud_vertex.h"
#include "util/log_utils.h"

namespace {

// Kept to the end of the process like the title renderer (see there).
HUDNumberRender* g_numbers = nullptr;

// Id 0 stands for "no sprite" here: head and sign sprites with it are skipped.
int32_t SpriteId(CAtlasMng* mng, const std::string& name) { return mng && !name.empty() ? mng->SpriteNameToID(name) : 0; }

// The next character of a UTF-8 text from `i` on (U+FFFD for a malformed byte).
char32_t NextChar(const std::string& s, size_t& i) {
  // i has moved on before any check, so even a malformed byte makes progress and the callers'
  // loops end.
  const auto b = static_cast<unsigned char>(s[i++]);
  if (b < 0x80) return b;
  const int extra = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
  if (extra < 0 || i + static_cast<size_t>(extra) > s.size()) return 0xFFFD;
  // Keeps the payload bits of the lead byte, then adds six per following byte: C3 A9 gives 3, then
  // 3 * 64 + 0x29 = 0xE9.
  char32_t cp = b & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  return cp;
}

}  // namespace

void HUDSprtieSetting::InitNumber(const std::string& headName, const std::string& prefix, const std::string& characters) {
  CAtlasMng* mng = CAtlasMng::instance();
  m_nHeadID = SpriteId(mng, headName);
  m_nAddID = SpriteId(mng, prefix + "+");
  m_nSubID = SpriteId(mng, prefix + "-");
  for (int d = 0; d < 10; ++d) m_NumberID[static_cast<size_t>(d)] = SpriteId(mng, prefix + std::to_string(d));
  m_spriteMap.clear();
  for (size_t i = 0; i < characters.size();) {
    const size_t start = i;
    const char32_t c = NextChar(characters, i);
    // The sprite name is the prefix plus the character's own UTF-8 bytes, so one of several bytes
    // is still one name and one map key.
    m_spriteMap[c] = SpriteId(mng, prefix + characters.substr(start, i - start));
  }
}

HUDNumberRender& HUDNumberRender::Instance() {
  engine::Player* player = engine::Player::Current();
  const unsigned long long serial = player ? player->serial() : 0;
  // A new player gets a new renderer, since the frame registration and cameras of the old one
  // belong to the earlier player.
  if (g_numbers && g_numbers->playerSerial_ != serial) {
    delete g_numbers;
    g_numbers = nullptr;
  }
  if (!g_numbers) {
    g_numbers = new HUDNumberRender();
    g_numbers->playerSerial_ = serial;
  }
  return *g_numbers;
}

HUDNumberRender::HUDNumberRender() : s_cmdBuffer(std::make_shared<engine::CommandBuffer>()) {
  s_cmdBuffer->name = "hud_numbers";
}

HUDNumberRender::~HUDNumberRender() {
  // Only the player this object registered with is touched; when Instance replaces the renderer,
  // the current player is already another one.
  if (engine::Player* player = engine::Player::Current(); player && player->serial() == playerSerial_)
    player->lateFrame().Remove(this);
  DetachBuffer();
  EraseAll();
}

int32_t HUDNumberRender::liveCount() const {
  int32_t n = 0;
  for (const HUDNumberEntry* e = m_ValidList; e; e = e->m_pNext) ++n;
  return n;
}

void HUDNumberRender::InitHUDSetting(const HudSetting& settings) {
  m_aTtribute = settings.NumberAttibute;
  m_fDurationTime = settings.m_fDurationTime;
}

// Refreshes the attributes and the lifetime only; the sprite ids in m_Settings stay as the first
// Prepare read them.
void HUDNumberRender::ApplySetting() { InitHUDSetting(HudSetting::Instance()); }

// Common gate of both Add calls: loads the sprite tables once, hooks up the frame update and
// checks the type. On false the caller must not create an entry.
bool HUDNumberRender::Prepare(int32_t type) {
  if (Suppressed() || !HUDMesh::GetHUDMainCamera()) return false;
  if (!m_bInit) {
    const HudSetting& settings = HudSetting::Instance();
    // Sized by the number of entries, so types should run from 0 without gaps: with keys 0, 1 and
    // 5 the table has three places and 5 is left out.
    m_Settings.assign(settings.NumberSettingMap.size(), HUDSprtieSetting{});
    for (const auto& [numberType, entry] : settings.NumberSettingMap)
      if (numberType >= 0 && numberType < static_cast<int32_t>(m_Settings.size()))
        m_Settings[static_cast<size_t>(numberType)].InitNumber(entry.HeaderName, entry.NumberPrefix, entry.SpriteList);
    // The settings' lifetime is applied at start, so authors can change it.
    InitHUDSetting(settings);
    m_bInit = true;
  }
  // UpdateLogic unregisters itself after an idle spell, so each new number checks this again.
  if (!m_bAddUpdateLogic) {
    if (engine::Player* player = engine::Player::Current()) {
      m_bAddUpdateLogic = true;
      player->lateFrame().Register(this, {}, false, 1, [this](float delta) { UpdateLogic(delta); });
    }
  }
  m_bMeshDirty = true;
  // Checked against both tables, because later steps index each of them with the type unchecked.
  if (type < 0 || type >= static_cast<int32_t>(m_Settings.size()) || type >= static_cast<int32_t>(m_aTtribute.size())) {
    LogUtils::LogError("错误的hud number类型:" + std::to_string(type));
    return false;
  }
  return true;
}

HUDNumberEntry* HUDNumberRender::NewEntry(engine::Node* node, int32_t type, engine::Camera* camera) {
  HUDNumberEntry* e = m_aInvalid;
  if (e) {
    m_aInvalid = e->m_pNext;
  } else {
    // Held by unique_ptr, so the raw pointers in the lists stay valid when entries_ grows.
    entries_.push_back(std::make_unique<HUDNumberEntry>());
    e = entries_.back().get();
  }
  // A recycled entry still carries its last use, so each field below is set anew. The entry is
  // already off the free list, so m_pNext can be overwritten.
  e->m_nType = type;
  e->m_pNext = m_ValidList;
  m_ValidList = e;
  e->m_vPos = {};
  e->m_vScreenPos = {};
  e->m_vMove = {};
  e->m_fAniScale = e->m_fScale = e->m_fAlpha = 1;
  e->m_aSprite.Clear();
  e->m_nWidth = e->m_nHeight = 0;
  e->m_bStop = false;
  const HudAnimAttibute& anim = m_aTtribute[static_cast<size_t>(type)];
  e->m_nSpriteGap = anim.SpriteGap;
  e->m_fStartTime = HudNow();
  e->m_tf = node;
  e->m_vPos = node ? node->position() : engine::Vec3{};
  const engine::Projection view = camera->projection();
  const engine::Vec3 projected = view.ViewToScreen(view.WorldToView(e->m_vPos));
  if (!anim.ScreenAlign) {
    e->m_vScreenPos = {projected.x, projected.y};
  } else {
    float x = anim.OffsetX;
    // Offsets count from the right edge of a 1280-wide layout: OffsetX 100 gives 1180, which is
    // 1770 on a view 1920 wide.
    if (anim.ScreenAlignType == HUDAlignType::align_right) x = 1280 - anim.OffsetX;
    else if (anim.ScreenAlignType == HUDAlignType::align_center) x = anim.OffsetX + view.width * 0.5f;
    e->m_vScreenPos = {x * view.width / 1280.0f, anim.OffsetY * view.height / 1280.0f};
    // Keeps the node's depth. PlayAnimation does not follow the node for such entries, so this
    // point holds for their whole life.
    e->m_vPos = camera->ScreenToWorldPoint({e->m_vScreenPos.x, e->m_vScreenPos.y, projected.z});
  }
  // Needs the final m_vPos, as the scale depends on its distance from the camera.
  CaleCameraScale(*e, camera->node()->position());
  return e;
}

// Appends a quad at the row's current right end. Two sprites 20 wide with gap 2 start at 0 and 22
// and leave a width of 44; Finish removes the last gap.
void HUDNumberRender::PushSprite(HUDNumberEntry& e, int32_t spriteID) {
  HUDVertex* q = HUDVertex::QueryVertex();
  q->WorldPos = e.m_vPos;
  q->ScreenPos = e.m_vScreenPos;
  q->Offset = {static_cast<float>(e.m_nWidth), 0};
  q->Move = {0, 0};
  q->hudMesh = nullptr;
  q->SpriteID = spriteID;
  q->InitSprite(0, 0);
  e.m_nWidth += q->width + e.m_nSpriteGap;
  e.m_nHeight = std::max(e.m_nHeight, static_cast<int32_t>(q->height));
  e.m_aSprite.Add(q);
}

// Aligns the finished row and hands its quads to the meshes; it must follow the last PushSprite,
// since the shift needs the full width.
void HUDNumberRender::Finish(HUDNumberEntry& e) {
  if (e.m_aSprite.size > 0) e.m_nWidth -= e.m_nSpriteGap;
  const HudAnimAttibute& anim = m_aTtribute[static_cast<size_t>(e.m_nType)];
  const float shift = anim.AlignType == HUDAlignType::align_center  ? e.m_nWidth * 0.5f
                      : anim.AlignType == HUDAlignType::align_right ? static_cast<float>(e.m_nWidth)
                                                                    : 0.0f;
  for (int32_t i = 0; i < e.m_aSprite.size; ++i) {
    HUDVertex* q = e.m_aSprite[i];
    // A centred row 42 wide moves left by 21, so its quads start at -21 and 1. A quad 10 high in a
    // row 16 high is set in by 3.
    q->Offset = q->Offset + engine::Vec2{-shift, (e.m_nHeight - q->height) * 0.5f};
    // Sprites of one row may lie on different atlases, so each quad looks up its own mesh.
    HUDMesh* mesh = m_MeshRender.QueryMesh(q->AtlasID);
    mesh->PushHUDVertex(q);
    q->hudMesh = mesh;
  }
  // PlayAnimation multiplies by these factors, so they must exist before the first number plays;
  // after that UpdateLogic renews them each frame.
  if (!m_bCaleScreenScale) {
    CaleScreenScale();
    m_bCaleScreenScale = true;
  }
  PlayAnimation(e, true);
}

void HUDNumberRender::AddHudNumber(engine::Node* node, int32_t type, bool hasNumber, int64_t number, bool showHead,
                                   bool showPlus, bool showMinus) {
  if (!Prepare(type)) return;
  HUDNumberEntry& e = *NewEntry(node, type, HUDMesh::GetHUDMainCamera());
  const HUDSprtieSetting& s = m_Settings[static_cast<size_t>(type)];
  if (showHead && s.m_nHeadID) PushSprite(e, s.m_nHeadID);
  if (hasNumber) {
    // A plus takes precedence over a minus; the minus is considered only if no plus was asked for
    // or the type has no plus sprite.
    if (showPlus && s.m_nAddID) PushSprite(e, s.m_nAddID);
    else if ((number < 0 || showMinus) && s.m_nSubID) PushSprite(e, s.m_nSubID);
    // Negated as unsigned, because the smallest int64_t has no positive counterpart.
    uint64_t magnitude = number < 0 ? 0 - static_cast<uint64_t>(number) : static_cast<uint64_t>(number);
    m_tempNumb.Clear();
    // Digits come out lowest first: 305 is stored as 5, 0, 3 and pushed from the back. The body
    // runs at least once, so 0 still shows a digit.
    do {
      m_tempNumb.Add(static_cast<int32_t>(magnitude % 10));
      magnitude /= 10;
    } while (magnitude > 0);
    for (int32_t i = m_tempNumb.size - 1; i >= 0; --i) PushSprite(e, s.m_NumberID[static_cast<size_t>(m_tempNumb[i])]);
  }
  Finish(e);
}

void HUDNumberRender::AddHudNumberStr(engine::Node* node, int32_t type, const std::string& text, bool showPlus,
                                      bool showMinus, bool showHead) {
  if (!Prepare(type)) return;
  HUDNumberEntry& e = *NewEntry(node, type, HUDMesh::GetHUDMainCamera());
  const HUDSprtieSetting& s = m_Settings[static_cast<size_t>(type)];
  if (showHead && s.m_nHeadID) PushSprite(e, s.m_nHeadID);
  if (showPlus && s.m_nAddID) PushSprite(e, s.m_nAddID);
  else if (showMinus && s.m_nSubID) PushSprite(e, s.m_nSubID);
  for (size_t i = 0; i < text.size();) {
    const char32_t c = NextChar(text, i);
    // The type's own characters come first, then plain digits; anything else is skipped without
    // leaving a gap.
    if (auto it = s.m_spriteMap.find(c); it != s.m_spriteMap.end()) PushSprite(e, it->second);
    else if (c >= U'0' && c <= U'9') PushSprite(e, s.m_NumberID[static_cast<size_t>(c - U'0')]);
  }
  Finish(e);
}

void HUDNumberRender::CaleCameraScale(HUDNumberEntry& e, engine::Vec3 cameraPos) const {
  const HudSetting& s = HudSetting::Instance();
  const float range = s.CameraFarDist - s.CameraNearDist;
  // 0 at the near distance, 1 at the far one. Near 10, far 30 and distance 20 give 0.5; with
  // limits 0.5 and 1 the mix is 0.75 and the scale 1 / 0.75, about 1.33. Equal distances would
  // divide by zero, so they count as near.
  const float t = range != 0 ? std::clamp(((cameraPos - e.m_vPos).Length() - s.CameraNearDist) / range, 0.0f, 1.0f) : 0.0f;
  const float d = s.m_fNumberScaleMin * t + s.m_fNumberScaleMax * (1 - t);
  e.m_fScale = d != 0 ? 1.0f / d : 1.0f;
}

// Factors against a 1280 by 720 layout: a 1920 by 1080 screen gives 1.5 on both axes before
// s_fNumberScale.
void HUDNumberRender::CaleScreenScale() {
  engine::Player* p = engine::Player::Current();
  const float w = p ? static_cast<float>(p->screenWidth()) : 1280.0f, h = p ? static_cast<float>(p->screenHeight()) : 720.0f;
  m_fScreenScaleX = w / 1280.0f * HUDMesh::s_fNumberScale;
  m_fScreenScaleY = h / 720.0f * HUDMesh::s_fNumberScale;
}

// Evaluates the curves at the entry's age and writes the result to its quads. An expired entry is
// only marked; UpdateLogic takes it out of the list.
void HUDNumberRender::PlayAnimation(HUDNumberEntry& e, bool first) {
  const HudAnimAttibute& anim = m_aTtribute[static_cast<size_t>(e.m_nType)];
  const float t = HudNow() - e.m_fStartTime;
  const float alpha = anim.AlphaCurve.Evaluate(t), scale = anim.ScaleCurve.Evaluate(t), m = anim.MoveCurve.Evaluate(t);
  const engine::Vec2 move = anim.ScreenAlign ? engine::Vec2{0, m * m_fScreenScaleY}
                                             : engine::Vec2{anim.OffsetX * m_fScreenScaleX, (m + anim.OffsetY) * m_fScreenScaleY};
  if (t > m_fDurationTime) e.m_bStop = true;
  // Rounds and clamps, as a curve may overshoot: 0.5 becomes 128 and 1.2 becomes 255.
  const auto alphaByte = static_cast<uint8_t>(std::clamp(static_cast<int>(alpha * 255 + 0.5f), 0, 255));
  bool moved = false;
  engine::Node* node = e.m_tf.Get();
  engine::Camera* camera = HUDMesh::GetHUDMainCamera();
  // Once the node is gone the number plays on at its last position.
  if (!anim.ScreenAlign && node && camera) {
    const engine::Vec3 p = node->position(), d = p - e.m_vPos;
    if (d.Dot(d) > 0.00001f) {
      e.m_vPos = p;
      const engine::Vec3 screen = camera->WorldToScreenPoint(p);
      e.m_vScreenPos = {screen.x, screen.y};
      CaleCameraScale(e, camera->node()->position());
      moved = true;
    }
  }
  auto changed = [](float a, float b) { return std::abs(a - b) > 0.0001f; };
  // Unchanged values leave the mesh alone and save a rebuild. The comparison is with the values
  // last written, so slow drift adds up until it passes the threshold. The first call must write
  // regardless, because the quads have no animation values yet.
  if (!first && !moved && !changed(alpha, e.m_fAlpha) && !changed(scale, e.m_fAniScale) &&
      !changed(move.x, e.m_vMove.x) && !changed(move.y, e.m_vMove.y))
    return;
  e.m_fAlpha = alpha;
  e.m_fAniScale = scale;
  e.m_vMove = move;
  for (int32_t i = 0; i < e.m_aSprite.size; ++i) {
    HUDVertex* q = e.m_aSprite[i];
    q->Move = move;
    q->ScreenPos = e.m_vScreenPos;
    q->Scale = scale * e.m_fScale;
    q->SetColor({255, 255, 255, alphaByte});
    q->WorldPos = e.m_vPos;
    if (q->hudMesh) q->hudMesh->VertexDirty();
  }
}

// Puts the entry on the free list by overwriting m_pNext, so the caller must already have unlinked
// it from m_ValidList.
void HUDNumberRender::ReleaseEntry(HUDNumberEntry* e) {
  for (int32_t i = e->m_aSprite.size - 1; i >= 0; --i) {
    HUDVertex* q = e->m_aSprite[i];
    // The mesh must forget the quad before the pool gets it back, or it would draw a quad that
    // another owner has taken.
    if (q->hudMesh) q->hudMesh->EraseHUDVertex(q);
    q->hudMesh = nullptr;
    HUDVertex::ReleaseVertex(q);
  }
  e->m_aSprite.Clear();
  e->m_tf = nullptr;
  e->m_pNext = m_aInvalid;
  m_aInvalid = e;
}

void HUDNumberRender::EraseAll() {
  while (HUDNumberEntry* e = m_ValidList) {
    m_ValidList = e->m_pNext;
    ReleaseEntry(e);
  }
}

void HUDNumberRender::UpdateLogic(float) {
  CaleScreenScale();
  const float now = HudNow();
  // link points at the pointer that leads to the entry, so the head and later entries are unlinked
  // the same way.
  for (HUDNumberEntry** link = &m_ValidList; *link;) {
    HUDNumberEntry* e = *link;
    PlayAnimation(*e, false);
    if (e->m_bStop) {
      *link = e->m_pNext;
      ReleaseEntry(e);
    } else {
      link = &e->m_pNext;
    }
  }
  if (!m_ValidList) m_bMeshDirty = true;
  if (m_bStartDark != m_bOldStartDark) {
    // A change of the dark flag forces one re-record; the timer is checked only in frames without
    // such a change. When it runs out, the cleared flag counts as a change in the next frame.
    m_bOldStartDark = m_bStartDark;
    m_bMeshDirty = true;
  } else if (m_bStartDark && now > m_fStartDarkTime + m_fDarkTime) {
    m_bStartDark = false;
  }
  if (Suppressed() != m_bOldOpenUI) {
    m_bOldOpenUI = Suppressed();
    m_bMeshDirty = true;
  }
  FillMeshRender();
  if (!m_ValidList) {
    // Stays registered for 5 seconds after the last live number, so bursts with short pauses do
    // not register over and over.
    if (now - m_fLastUpdateLogicTime > 5) {
      if (engine::Player* player = engine::Player::Current()) player->lateFrame().Remove(this);
      m_bAddUpdateLogic = false;
    }
    // Drops the quads but keeps the atlases for the next number.
    m_MeshRender.FastClearVertex();
    DetachBuffer();
  } else {
    m_fLastUpdateLogicTime = now;
  }
}

void HUDNumberRender::DetachBuffer() {
  // Removes the buffer from the camera that received it, which may no longer be the main camera. A
  // second call finds no camera and does no harm.
  if (engine::Camera* camera = m_renderCamera.Get())
    camera->RemoveCommandBuffer(engine::CameraEvent::AfterImageEffects, s_cmdBuffer);
  m_renderCamera = nullptr;
  m_bAddCommandBuffer = false;
  s_cmdBuffer->Clear();
}

void HUDNumberRender::FillMeshRender() {
  m_MeshRender.FillMesh();
  engine::Camera* camera = HUDMesh::GetHUDMainCamera();
  const bool cameraChanged = camera != m_oldCamera.Get();
  if (!m_MeshRender.m_bMeshDirty && !m_bMeshDirty && !cameraChanged) return;
  m_oldCamera = camera;
  m_bMeshDirty = false;
  // Detached before recording, so the buffer is never attached twice and starts out empty.
  DetachBuffer();
  if (!camera || Suppressed()) {
    m_MeshRender.OnCacelRender();
    return;
  }
  m_MeshRender.RenderTo(*s_cmdBuffer);
  // An empty buffer is not attached; m_renderCamera then stays null.
  if (s_cmdBuffer->sizeInCommands() > 0) {
    camera->AddCommandBuffer(engine::CameraEvent::AfterImageEffects, s_cmdBuffer);
    m_renderCamera = camera;
    m_bAddCommandBuffer = true;
  }
}

void HUDNumberRender::OnOpenUI() {
  m_bOpenUI = true;
  // Hides the numbers at once instead of waiting for the next UpdateLogic. OnCloseUI only clears
  // the flag; the buffer returns through FillMeshRender.
  DetachBuffer();
}
void HUDNumberRender::OnCloseUI() { m_bOpenUI = false; }

void HUDNumberRender::OnStartScreenDark(float seconds) {
  m_bStartDark = true;
  m_fStartDarkTime = HudNow();
  m_fDarkTime = seconds;
  DetachBuffer();
}
void HUDNumberRender::OnEndScreenDark() { m_bStartDark = false; }

void HUDNumberRender::OnBeginMovie() {
  m_bStartMovie = true;
  // Running numbers are discarded here, whereas opening a UI or darkening the screen only detaches
  // the buffer.
  EraseAll();
  DetachBuffer();
}
void HUDNumberRender::OnEndMovie() { m_bStartMovie = false; }

void HUDNumberRender::OnLeaveGame() {
  // Comes before the meshes are released, because each quad is still erased from its mesh. m_bInit
  // stays set, so the sprite ids are kept.
  EraseAll();
  DetachBuffer();
  m_MeshRender.Release();
}
