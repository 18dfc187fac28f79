#pragma once
// The title renderer: hands out title ids, keeps every title in one of two
// batches (still titles and moving titles, so the meshes of still titles are
// left alone while others move), updates them once per frame after the game
// logic, keeps each batch far to near so nearer titles cover farther ones,
// and records the HUD's draws into one command buffer that the main camera
// runs after image effects. The buffer is recorded again only when a batch's
// set of drawable meshes, the camera, or a visibility state changed.
#include <cstdint>
#include <map>
#include <memory>

#include "engine/math.h"
#include "engine/object.h"
#include "hud/hud_render.h"
#include "hud/hud_title_info.h"

namespace engine {
class Camera;
class CommandBuffer;
class Font;
class Node;
}  // namespace engine

class HUDTitleInfo::HUDTitleBatcher {
 public:
  explicit HUDTitleBatcher(bool isStatic) : m_bStatic(isStatic) {}

  void PushTitle(HUDTitleInfo* title);
  void SwitchPushTitle(HUDTitleInfo* title);
  void EraseTitle(HUDTitleInfo* title);
  void UpdateLogic(bool cameraDirty, engine::Vec3 cameraPos);
  void CompareTitleByDist();
  void PrepareRebuild();
  void InitTitleHUDMesh(HUDTitleInfo* title);
  void OnAllFontChanged(UIFont* font);

  BetterList<HUDTitleInfo*> m_ValidTitles;
  HUDRender m_MeshRender;
  bool m_bNeedSort = false;
  bool m_bTitleMove = false;
  bool m_bStatic = false;
  bool m_bRebuildMesh = false;
  bool m_bHaveNullTitle = false;
  int32_t m_nSortVeresion = 0;
};

class HUDTitleInfo::HUDTitleRender {
 public:
  // The renderer of the running player, made on first use. A new player
  // (a new run in the same process) starts from a fresh renderer.
  static HUDTitleRender& Instance();
  HUDTitleRender();
  ~HUDTitleRender();
  HUDTitleRender(const HUDTitleRender&) = delete;
  HUDTitleRender& operator=(const HUDTitleRender&) = delete;

  int32_t RegisterTitle(engine::Node* node, float offsetY, bool isMain);
  void ReleaseTitle(int32_t titleID);
  HUDTitleInfo* GetTitle(int32_t titleID) const;
  void SetMainPlayer(engine::Node* node) { m_tfMain = node; }
  void ShowAllTitle(bool show);
  void OnOpenUI();
  void OnCloseUI();
  void OnStartScreenDark(float seconds);
  void OnEndScreenDark();
  void OnEndMovie();
  void OnEnterGame();
  void OnLeaveGame();
  void OnAllFontChanged(engine::Font* font);
  void UpdateLogic(float delta);
  void OnUpdateCameara();
  // Registers the late per-frame hook when it is not yet (titles and bubbles need it).
  void EnsureUpdate();

  // How often the command buffer was recorded (tests and benchmarks watch it).
  int64_t recordCount() const { return recordings_; }
  const std::shared_ptr<engine::CommandBuffer>& commandBuffer() const { return m_cmdBuffer; }
  size_t titleCount() const { return m_HudTitles.size(); }

  // Declared before the titles, so titles go first and take their quads out
  // of living meshes.
  HUDTitleBatcher m_StaticBatcher{true};
  HUDTitleBatcher m_DynamicBatcher{false};
  std::map<int32_t, std::unique_ptr<HUDTitleInfo>> m_HudTitles;
  BetterList<int32_t> m_DelayReleaseTitles;
  int32_t m_nHudID = 0;
  bool m_bAddUpdate = false;
  engine::Vec3 m_vLastCameraPos;
  engine::Quat m_vLastEulerAngles;  // the camera's local rotation at the last change
  engine::Handle<engine::Camera> m_renderCameara;
  std::shared_ptr<engine::CommandBuffer> m_cmdBuffer;
  engine::Handle<engine::Node> m_tfMain;
  engine::Handle<engine::Camera> m_oldCamera;
  bool m_bHideAllTitle = false;
  float m_fLastCheckMoveTime = 0;
  bool m_bOpenUI = false, m_bOldOpenUI = false;
  bool m_bStartDark = false, m_bOldStartDark = false;
  float m_fStartDarkTime = 0, m_fDarkTime = 0;
  int32_t m_nUpdateVer = 0, m_nCameraUpdateVer = 0, m_nBaseUpdateVer = 0;
  bool m_bMeshDirty = false;

 private:
  void BaseUpdateLogic();
  void SwitchDynamieStatic();
  void FillMeshRender();
  void DetachBuffer();
  int64_t recordings_ = 0;
  unsigned long long playerSerial_ = 0;
};
