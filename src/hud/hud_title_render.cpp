/*
 * Owns the titles, sorts them into a static and a dynamic batcher and records their meshes into
 * one command buffer on the HUD camera. BaseUpdateLogic drives it: it checks the camera, updates
 * the talks and both batchers, and records again only when something visible changed. A batcher
 * moves its titles, orders them from far to near and hands their quads to meshes by atlas. Titles
 * that moved within the last second belong in the dynamic batcher and resting ones in the static
 * one, which keeps movement from disturbing the order of those at rest. The owning batcher is held
 * in m_pBatcher.
 */
#include "hud/hud_title_render.h"

#include <algorithm>

#include "atlas/ui_font.h"
#include "engine/fonts/font.h"
#include "engine/node.h"
#include "engine/player.h"
#include "engine/render/camera.h"
#include "engine/render/command_buffer.h"
#include "hud/hud_mesh.h"
#include "hud/hud_number_render.h"
#include "hud/hud_setting.h"
#include "hud/hud_talk.h"
#include "hud/hud_vertex.h"
#include "util/log_utils.h"

namespace {

// A raw pointer on purpose: the renderer lives until the process ends (or a
// new player replaces it) and is never torn down during static destruction,
// when the quad pool may already be gone.
HUDTitleInfo::HUDTitleRender* g_renderer = nullptr;

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

}  // namespace

// --- batcher ---------------------------------------------------------------

void HUDTitleInfo::HUDTitleBatcher::PushTitle(HUDTitleInfo* title) {
  // The slot is stored so that EraseTitle can find the title without a search. The quads wait for
  // the next UpdateLogic, after sorting.
  title->m_nBatcherIndex = m_ValidTitles.size;
  title->m_pBatcher = this;
  m_ValidTitles.Add(title);
  m_bNeedSort = true;
}

// Places the quads in this batcher's meshes at once. The title must have left its old batcher
// first, since linked quads are skipped.
void HUDTitleInfo::HUDTitleBatcher::SwitchPushTitle(HUDTitleInfo* title) {
  PushTitle(title);
  InitTitleHUDMesh(title);
}

// The slot is set to null instead of removed, so the other titles keep their indices until
// UpdateLogic closes the gaps. The stored index is only a hint, checked before use, with a search
// as fallback. The title's m_pBatcher is left for the caller to change.
void HUDTitleInfo::HUDTitleBatcher::EraseTitle(HUDTitleInfo* title) {
  title->EraseSpriteFromMesh();
  int32_t slot = -1;
  const int32_t hint = title->m_nBatcherIndex;
  if (hint >= 0 && hint < m_ValidTitles.size && m_ValidTitles[hint] == title) {
    slot = hint;
  } else {
    for (int32_t i = m_ValidTitles.size - 1; i >= 0; --i)
      if (m_ValidTitles[i] == title) {
        slot = i;
        break;
      }
  }
  if (slot < 0) return;
  m_ValidTitles[slot] = nullptr;
  m_bHaveNullTitle = true;
}

void HUDTitleInfo::HUDTitleBatcher::UpdateLogic(bool cameraDirty, engine::Vec3 cameraPos) {
  // Must come first: the loops below use the entries without a null check.
  if (m_bHaveNullTitle) {
    m_ValidTitles.ClearNullItem();
    m_bHaveNullTitle = false;
  }
  engine::Camera* camera = HUDMesh::GetHUDMainCamera();
  if (camera) {
    const engine::Projection view = camera->projection();
    for (int32_t i = m_ValidTitles.size - 1; i >= 0; --i) {
      HUDTitleInfo* title = m_ValidTitles[i];
      title->m_nBatcherIndex = i;
      if (title->m_tf.Get()) title->ApplyMove(cameraDirty, cameraPos, view);
    }
  }
  // Counts the updates in which a title moved and sorts on the eleventh, so steady movement does
  // not sort every frame. A newly pushed title sorts at once through m_bNeedSort.
  if (m_bTitleMove) {
    m_bTitleMove = false;
    ++m_nSortVeresion;
  }
  if (m_bNeedSort || m_nSortVeresion > 10) {
    m_bNeedSort = false;
    m_nSortVeresion = 0;
    m_bTitleMove = false;
    CompareTitleByDist();
    if (m_bRebuildMesh) {
      m_bRebuildMesh = false;
      PrepareRebuild();
    }
  }
  // Runs after the sort, so titles dropped by a rebuild enter the meshes again in far-to-near
  // order.
  for (int32_t i = 0; i < m_ValidTitles.size; ++i) {
    HUDTitleInfo* title = m_ValidTitles[i];
    title->m_nBatcherIndex = i;
    if (!title->m_bNeedHide && !title->m_bInitHUDMesh) InitTitleHUDMesh(title);
  }
  m_MeshRender.FillMesh();
}

// Repeats passes of neighbour swaps, farthest first. The order changes little between sorts, so
// few passes are needed, and an ordered list takes one. Equal distances are not swapped, so such
// titles do not flicker past each other.
void HUDTitleInfo::HUDTitleBatcher::CompareTitleByDist() {
  m_bNeedSort = false;
  HUDTitleInfo** t = m_ValidTitles.buffer.data();
  const int32_t n = m_ValidTitles.size;
  bool swappedAny = false;
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (int32_t i = 0; i + 1 < n; ++i)
      if (t[i]->m_fDistToCamera < t[i + 1]->m_fDistToCamera) {
        std::swap(t[i], t[i + 1]);
        swapped = swappedAny = true;
      }
  }
  if (!swappedAny) return;
  for (int32_t i = n - 1; i >= 0; --i) {
    // A title now later than its stored index has quads too early in the meshes, which forces a
    // rebuild. If slots 0 and 1 trade places, the title from 0 finds 0 < 1.
    if (t[i]->m_nBatcherIndex < i) m_bRebuildMesh = true;
    t[i]->m_nBatcherIndex = i;
  }
}

// The meshes are emptied as a whole first, so each title can just drop its links instead of
// erasing quad by quad. Clearing m_bInitHUDMesh makes UpdateLogic place them again.
void HUDTitleInfo::HUDTitleBatcher::PrepareRebuild() {
  m_MeshRender.FastClearVertex();
  for (int32_t i = 0; i < m_ValidTitles.size; ++i) {
    m_ValidTitles[i]->m_bInitHUDMesh = false;
    m_ValidTitles[i]->PrepareRebuildMesh();
  }
}

void HUDTitleInfo::HUDTitleBatcher::InitTitleHUDMesh(HUDTitleInfo* title) {
  if (title->m_bInitHUDMesh || title->m_bNeedHide) return;
  // From here on the title counts as placed. Quads pushed into it later stay out of the meshes
  // until the flag is cleared, as HUDTitleInfo::Clear does.
  title->m_bInitHUDMesh = true;
  for (int32_t i = 0; i < title->m_aSprite.size; ++i) {
    HUDVertex* q = title->m_aSprite[i];
    if (q->hudMesh) continue;
    HUDMesh* mesh = q->AtlasID == 0 ? m_MeshRender.FontMesh() : m_MeshRender.QueryMesh(q->AtlasID);
    mesh->PushHUDVertex(q);
    q->hudMesh = mesh;
  }
}

// A font change can arrive between updates, when erased titles have left null slots, hence the
// check.
void HUDTitleInfo::HUDTitleBatcher::OnAllFontChanged(UIFont* font) {
  for (int32_t i = 0; i < m_ValidTitles.size; ++i)
    if (m_ValidTitles[i]) m_ValidTitles[i]->RebuildCharUV();
  m_MeshRender.OnChangeFont(font);
}

// --- renderer --------------------------------------------------------------

HUDTitleInfo::HUDTitleRender& HUDTitleInfo::HUDTitleRender::Instance() {
  // The renderer belongs to one player, told apart by its serial. When another player is current,
  // the old renderer is deleted and the shared settings, mesh statics and font are reset before a
  // new one is made. Do not keep the returned reference across that change.
  engine::Player* player = engine::Player::Current();
  const unsigned long long serial = player ? player->serial() : 0;
  if (g_renderer && g_renderer->playerSerial_ != serial) {
    // Everything the old run made refers to its scene: start again.
    delete g_renderer;
    g_renderer = nullptr;
    HudSetting::Reset();
    HUDMesh::ResetStatics();
    HUDTitleBase::ForgetFont();
  }
  if (!g_renderer) {
    g_renderer = new HUDTitleRender();
    g_renderer->playerSerial_ = serial;
  }
  return *g_renderer;
}

HUDTitleInfo::HUDTitleRender::HUDTitleRender() = default;

HUDTitleInfo::HUDTitleRender::~HUDTitleRender() {
  // Unregisters only from the player it was made under; a different current player never had this
  // callback.
  if (engine::Player* player = engine::Player::Current(); player && player->serial() == playerSerial_)
    player->lateFrame().Remove(this);
  DetachBuffer();
  // Titles go while the batchers still exist, because releasing their quads erases them from the
  // batchers' meshes.
  m_HudTitles.clear();
}

// Projects the anchor right away, so quads pushed before the first update already carry a usable
// position and scale. The main title goes to the static batcher and stays there; others start as
// dynamic and move over once they rest. Ids count up, so a released id is not given out again.
int32_t HUDTitleInfo::HUDTitleRender::RegisterTitle(engine::Node* node, float offsetY, bool isMain) {
  if (isMain) m_tfMain = node;
  auto title = std::make_unique<HUDTitleInfo>(node, offsetY, isMain);
  if (engine::Camera* camera = HUDMesh::GetHUDMainCamera(); camera && node) {
    engine::Vec3 p = node->position();
    p.y += HudSetting::Instance().m_fTitleOffsetY + offsetY;
    const engine::Vec3 screen = camera->WorldToScreenPoint(p);
    title->m_vScreenPos = {screen.x, screen.y};
    title->CaleCameraScale(camera->node()->position());
  }
  const int32_t id = ++m_nHudID;
  title->m_nTitleID = id;
  title->m_fLastMoveTime = HudNow();
  HUDTitleInfo* raw = title.get();
  m_HudTitles[id] = std::move(title);
  (isMain ? m_StaticBatcher : m_DynamicBatcher).PushTitle(raw);
  EnsureUpdate();
  return id;
}

// Registers the frame callback once. Without a current player the flag stays false and the next
// RegisterTitle tries again.
void HUDTitleInfo::HUDTitleRender::EnsureUpdate() {
  if (m_bAddUpdate) return;
  if (engine::Player* player = engine::Player::Current()) {
    m_bAddUpdate = true;
    player->lateFrame().Register(this, {}, false, 0, [this](float delta) { UpdateLogic(delta); });
  }
}

void HUDTitleInfo::HUDTitleRender::ReleaseTitle(int32_t titleID) {
  auto it = m_HudTitles.find(titleID);
  if (it == m_HudTitles.end()) return;
  HUDTitleInfo* title = it->second.get();
  if (title->m_nTitleID != titleID) {
    LogUtils::LogError("非法释放头顶");
    return;
  }
  // Forgets the main node only if it is still this title's, since a later main title may have
  // replaced it.
  if (title->m_bIsMain && m_tfMain.Get() == title->m_tf.Get()) m_tfMain = nullptr;
  // Erasing from the batcher needs the title alive, so it comes before the map entry is destroyed.
  if (title->m_pBatcher) title->m_pBatcher->EraseTitle(title);
  m_HudTitles.erase(it);  // its quads go back to the pool
}

HUDTitleInfo* HUDTitleInfo::HUDTitleRender::GetTitle(int32_t titleID) const {
  auto it = m_HudTitles.find(titleID);
  return it == m_HudTitles.end() ? nullptr : it->second.get();
}

void HUDTitleInfo::HUDTitleRender::ShowAllTitle(bool show) {
  HudSetting::Instance().HideAllTitle = !show;
  m_bMeshDirty = true;
}

// Removes the buffer from the camera it was added to, which need not be the present HUD camera.
// The buffer is emptied and kept for the next recording.
void HUDTitleInfo::HUDTitleRender::DetachBuffer() {
  if (!m_cmdBuffer) return;
  if (engine::Camera* camera = m_renderCameara.Get())
    camera->RemoveCommandBuffer(engine::CameraEvent::AfterImageEffects, m_cmdBuffer);
  m_renderCameara = nullptr;
  m_cmdBuffer->Clear();
}

// Detaches now, so titles vanish without waiting for the next update; the dirty flag then brings a
// fresh recording.
void HUDTitleInfo::HUDTitleRender::OnOpenUI() {
  m_bOpenUI = true;
  DetachBuffer();
  m_bMeshDirty = true;
}

void HUDTitleInfo::HUDTitleRender::OnCloseUI() {
  m_bOpenUI = false;
  m_bMeshDirty = true;
}

void HUDTitleInfo::HUDTitleRender::OnStartScreenDark(float seconds) {
  m_bStartDark = true;
  m_fStartDarkTime = HudNow();
  // One second beyond the given time is the limit: BaseUpdateLogic then ends the darkness even if
  // OnEndScreenDark is not called.
  m_fDarkTime = seconds + 1;
  DetachBuffer();
  m_bMeshDirty = true;
}

void HUDTitleInfo::HUDTitleRender::OnEndScreenDark() {
  m_bStartDark = false;
  m_bMeshDirty = true;
}

void HUDTitleInfo::HUDTitleRender::OnEndMovie() {
  m_bOpenUI = false;
  m_bStartDark = false;
  HudSetting::Instance().HideAllTitle = false;
  m_bMeshDirty = true;
}

void HUDTitleInfo::HUDTitleRender::OnEnterGame() {
  HUDMesh::OnEnterGame();
  m_nUpdateVer = m_nCameraUpdateVer = m_nBaseUpdateVer = 0;
  // Titles taken out by OnLeaveGame come back through the static batcher, and moving ones change
  // over later. Their glyphs are renewed because a title without a batcher is not reached by
  // OnAllFontChanged.
  for (auto& [id, title] : m_HudTitles)
    if (!title->m_pBatcher) {
      m_StaticBatcher.PushTitle(title.get());
      title->RebuildCharUV();
    }
}

// The titles themselves survive. Their quads leave the meshes before the mesh renders are
// released, and the null m_pBatcher marks them for OnEnterGame.
void HUDTitleInfo::HUDTitleRender::OnLeaveGame() {
  for (auto& [id, title] : m_HudTitles)
    if (title->m_pBatcher) {
      title->m_pBatcher->EraseTitle(title.get());
      title->m_pBatcher = nullptr;
    }
  HUDMesh::OnLeaveGame();
  HUDNumberRender::Instance().OnLeaveGame();
  m_StaticBatcher.m_MeshRender.Release();
  m_DynamicBatcher.m_MeshRender.Release();
  DetachBuffer();
}

void HUDTitleInfo::HUDTitleRender::OnAllFontChanged(engine::Font* font) {
  UIFont* titleFont = HUDTitleBase::s_pFont.Get();
  if (!titleFont || !font || titleFont->dynamicFont().get() != font) return;
  m_StaticBatcher.OnAllFontChanged(titleFont);
  m_DynamicBatcher.OnAllFontChanged(titleFont);
  HUDTalk::HUDTalkRender::Instance().OnAllFontChanged(titleFont);
}

// Both this and OnUpdateCameara may be called in a frame, and the counters let only the first do
// the work. With all at 0, this call counts to 1, differs from the base and runs, raising the base
// to 1; the camera's call then also counts to 1, matches and skips.
void HUDTitleInfo::HUDTitleRender::UpdateLogic(float) {
  if (++m_nUpdateVer != m_nBaseUpdateVer) BaseUpdateLogic();
  m_nUpdateVer = m_nBaseUpdateVer;
}

void HUDTitleInfo::HUDTitleRender::OnUpdateCameara() {
  if (++m_nCameraUpdateVer != m_nBaseUpdateVer) BaseUpdateLogic();
  m_nCameraUpdateVer = m_nBaseUpdateVer;
}

// The version rises even without a camera, so the second caller of the frame still matches.
// Batchers are switched before they update, and dirty flags are read after it, so changes made in
// this pass are recorded in this pass.
void HUDTitleInfo::HUDTitleRender::BaseUpdateLogic() {
  ++m_nBaseUpdateVer;
  engine::Camera* camera = HUDMesh::GetHUDMainCamera();
  if (!camera) return;
  const float now = HudNow();
  const engine::Node* eye = camera->node();
  const engine::Vec3 cameraPos = eye->position();
  const engine::Quat rotation = eye->localRotation();
  bool forceRecord = false;
  const engine::Vec3 moved = cameraPos - m_vLastCameraPos;
  const engine::Quat& r0 = m_vLastEulerAngles;
  // Sums the squared differences of the four quaternion components, which is enough to notice a
  // turn without computing an angle.
  const float turned = (rotation.x - r0.x) * (rotation.x - r0.x) + (rotation.y - r0.y) * (rotation.y - r0.y) +
                       (rotation.z - r0.z) * (rotation.z - r0.z) + (rotation.w - r0.w) * (rotation.w - r0.w);
  bool cameraChanged = moved.Dot(moved) > 0.000001f || turned > 0.000001f;
  if (camera != m_oldCamera.Get()) {
    cameraChanged = true;
    forceRecord = true;
    m_oldCamera = camera;
  }
  HudSetting& settings = HudSetting::Instance();
  bool cameraDirty = false;
  if (cameraChanged) {
    m_vLastCameraPos = cameraPos;
    m_vLastEulerAngles = rotation;
    m_fLastCheckMoveTime = now;
    // Takes the larger of the two ratios to 1280 x 720: 1920 x 1080 gives 1.5, and 1280 x 1440
    // gives 2.
    const float screen = std::max(static_cast<float>(camera->pixelWidth()) / 1280.0f,
                                  static_cast<float>(camera->pixelHeight()) / 720.0f);
    HUDMesh::s_fCameraScaleX = HUDMesh::s_fCameraScaleY = screen * HUDMesh::s_fCameraScale;
    if (engine::Node* mainPlayer = m_tfMain.Get()) {
      const float range = settings.CameraFarDist - settings.CameraNearDist;
      const float distance = (mainPlayer->position() - cameraPos).Length();
      const float t = range != 0 ? Clamp01((distance - settings.CameraNearDist) / range) : 0.0f;
      const float d = settings.m_fNumberScaleMin * t + settings.m_fNumberScaleMax * (1 - t);
      HUDMesh::s_fNumberScale = d != 0 ? 1.0f / d : 1.0f;
    }
    cameraDirty = true;
  } else if (now - m_fLastCheckMoveTime > 2.0f) {
    // Reached only while the camera is still, and each camera change restarts the two seconds.
    // Until then no title changes batcher and titles with lost nodes are not released.
    m_fLastCheckMoveTime = now;
    SwitchDynamieStatic();
  }
  HUDTalk::HUDTalkRender& talks = HUDTalk::HUDTalkRender::Instance();
  talks.UpdateLogic(cameraDirty, cameraPos);
  bool needRecord = forceRecord || talks.IsMeshDirty();
  if (settings.HideAllTitle != m_bHideAllTitle) {
    m_bHideAllTitle = settings.HideAllTitle;
    needRecord = true;
  }
  m_StaticBatcher.UpdateLogic(cameraDirty, cameraPos);
  m_DynamicBatcher.UpdateLogic(cameraDirty, cameraPos);
  if (m_StaticBatcher.m_MeshRender.m_bMeshDirty || m_DynamicBatcher.m_MeshRender.m_bMeshDirty) needRecord = true;
  if (m_bOpenUI != m_bOldOpenUI) {
    m_bOldOpenUI = m_bOpenUI;
    needRecord = true;
  }
  if (m_bStartDark != m_bOldStartDark) {
    m_bOldStartDark = m_bStartDark;
    needRecord = true;
  } else if (m_bStartDark && now > m_fStartDarkTime + m_fDarkTime) {
    // Only the flag changes here; the next update finds it different from m_bOldStartDark and
    // records the titles again.
    m_bStartDark = false;
  }
  if (m_bMeshDirty || needRecord) {
    m_bMeshDirty = false;
    FillMeshRender();
  }
}

void HUDTitleInfo::HUDTitleRender::SwitchDynamieStatic() {
  const float now = HudNow();
  for (auto& [id, owned] : m_HudTitles) {
    HUDTitleInfo* title = owned.get();
    if (!title->m_tf.Get()) {
      // ReleaseTitle erases from the map being walked, so the ids are collected and released after
      // the loop.
      m_DelayReleaseTitles.Add(id);
      continue;
    }
    if (title->m_bIsMain) continue;
    if (!title->m_pBatcher) {
      m_StaticBatcher.PushTitle(title);
      title->RebuildCharUV();
      continue;
    }
    HUDTitleBatcher* to = nullptr;
    if (title->m_pBatcher == &m_StaticBatcher && now < title->m_fLastMoveTime + 1) to = &m_DynamicBatcher;
    else if (title->m_pBatcher == &m_DynamicBatcher && now > title->m_fLastMoveTime + 1) to = &m_StaticBatcher;
    if (!to) continue;
    // Erase first: it relies on the stored index, which pushing overwrites, and it unlinks the
    // quads so that the new batcher accepts them.
    title->m_pBatcher->EraseTitle(title);
    to->SwitchPushTitle(title);
    m_bMeshDirty = true;
  }
  for (int32_t i = m_DelayReleaseTitles.size - 1; i >= 0; --i) ReleaseTitle(m_DelayReleaseTitles[i]);
  m_DelayReleaseTitles.Clear();
}

void HUDTitleInfo::HUDTitleRender::FillMeshRender() {
  ++recordings_;
  // Detaching also empties the buffer, so old commands are not repeated and the buffer is not
  // added to a camera twice.
  if (m_cmdBuffer) DetachBuffer();
  else m_cmdBuffer = std::make_shared<engine::CommandBuffer>();
  m_cmdBuffer->name = "hud_titles";
  if (m_bOpenUI || m_bStartDark) {
    // Nothing is drawn; the batches' changes are taken as seen.
    m_StaticBatcher.m_MeshRender.OnCacelRender();
    m_DynamicBatcher.m_MeshRender.OnCacelRender();
    return;
  }
  // This setting hides the titles only; the talks below are still recorded.
  if (HudSetting::Instance().HideAllTitle) {
    m_StaticBatcher.m_MeshRender.OnCacelRender();
    m_DynamicBatcher.m_MeshRender.OnCacelRender();
  } else {
    // The dynamic batch is recorded first, so the static one, which holds the main title, is drawn
    // over it.
    m_DynamicBatcher.m_MeshRender.RenderTo(*m_cmdBuffer);
    m_StaticBatcher.m_MeshRender.RenderTo(*m_cmdBuffer);
  }
  HUDTalk::HUDTalkRender::Instance().TryRenderTalk(*m_cmdBuffer);
  // An empty buffer is not attached, and m_renderCameara then stays null, leaving DetachBuffer no
  // camera to remove it from.
  if (m_cmdBuffer->sizeInCommands() > 0) {
    if (engine::Camera* camera = HUDMesh::GetHUDMainCamera()) {
      camera->AddCommandBuffer(engine::CameraEvent::AfterImageEffects, m_cmdBuffer);
      m_renderCameara = camera;
    }
  }
}
