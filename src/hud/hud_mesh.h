#pragma once
// HUDMesh: the quads of one texture (an atlas page, or the HUD font's glyph
// texture) batched into one dynamic mesh, rebuilt only when a quad changed.
// Vertex storage only grows, and only to the exact size needed; spare quad
// slots collapse onto one point instead of shrinking the arrays, so the
// engine mesh is re-indexed only when the capacity grows.
#include <cstdint>
#include <memory>

#include "engine/delegate.h"
#include "engine/math.h"
#include "engine/object.h"
#include "serialization/better_list.h"

namespace engine {
class Camera;
class Material;
class Mesh;
}  // namespace engine
class UIFont;
class CAtlasMng;
class HUDVertex;

class HUDMesh {
 public:
  HUDMesh() = default;
  HUDMesh(const HUDMesh&) = delete;
  HUDMesh& operator=(const HUDMesh&) = delete;
  ~HUDMesh();

  void SetAtlasID(int32_t id);
  int32_t AtlasID() const { return mAtlasID; }
  void SetFont(UIFont* font);
  void QueryTexture();
  void ReleaseTexture();
  // Puts the atlas pages (or the font texture) on the material.
  void OnLoadHudAtlas();

  void PushHUDVertex(HUDVertex* vertex);
  void EraseHUDVertex(HUDVertex* vertex);
  void VertexDirty() { mDirty = true; }
  bool IsDirty() const { return mDirty; }
  int32_t SpriteNumb() const { return m_SpriteVertex.size; }
  int32_t OldSpriteNumb() const { return m_nOldSpriteNumb; }

  void CleanAllVertex();
  void FastClearVertex();
  void UpdateLogic();
  void Release();

  // Rebuilds of this mesh so far (tests and benchmarks watch it).
  int64_t rebuildCount() const { return rebuilds_; }

  static float GetReserveY();
  static void OnEnterGame();
  static void OnLeaveGame();
  static engine::Camera* GetHUDMainCamera();
  // Back to the values of a fresh process (a new player runs).
  static void ResetStatics();

  std::shared_ptr<engine::Mesh> m_Mesh;
  std::shared_ptr<engine::Material> m_mat;
  engine::Handle<UIFont> mFont;
  BetterList<engine::Vec3> mVerts;
  BetterList<engine::Vec2> mOffset;
  BetterList<engine::Vec2> mUvs;
  BetterList<engine::Rgba32> mCols;
  BetterList<int32_t> mIndices;
  int32_t m_nOldSpriteNumb = 0;
  BetterList<HUDVertex*> m_SpriteVertex;
  bool m_bQueryTexture = false;
  int32_t mAtlasID = 0;
  bool mDirty = false;
  bool mHaveNullVertex = false;

  static inline engine::Handle<engine::Camera> s_mainCamera;
  static inline bool s_bEnterGame = false;
  static inline float s_fCameraScale = 0.8f;
  static inline float s_fCameraScaleX = 0.8f;
  static inline float s_fCameraScaleY = 0.8f;
  static inline float s_fNumberScale = 1;

 private:
  void EnsureMaterial(const char* shader);
  void CopyFontTexture();
  int64_t rebuilds_ = 0;
  // The manager the atlas reference was taken from: a reference is given
  // back only to the manager that holds it.
  CAtlasMng* referenceHolder_ = nullptr;
  // Load callbacks hold it weakly, so a mesh released before its atlas
  // arrives is not called.
  std::shared_ptr<HUDMesh*> alive_ = std::make_shared<HUDMesh*>(this);
  // Made on the first query and kept: a mesh taken up again (numbers come
  // back after a pause) queries its atlas without allocating.
  engine::Delegate<void()> onAtlasLoaded_;
};
