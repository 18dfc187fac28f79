#pragma once
// HUDRender: the meshes of one HUD owner (a title batch, the numbers, a chat
// bubble) and the order they are drawn in: sprites first, then text, so the
// text of a batch lies over its sprites. Meshes are reused by atlas id.
#include <cstdint>
#include <memory>
#include <vector>

#include "hud/hud_mesh.h"
#include "serialization/better_list.h"

namespace engine {
class CommandBuffer;
}
class UIFont;

class HUDRender {
 public:
  HUDRender() = default;
  HUDRender(const HUDRender&) = delete;
  HUDRender& operator=(const HUDRender&) = delete;

  HUDMesh* QueryMesh(int32_t atlasID);
  HUDMesh* FontMesh();
  void OnChangeFont(UIFont* font);
  void FillMesh();
  void RenderTo(engine::CommandBuffer& buffer);
  void FastClearVertex();
  void Release();
  void OnCacelRender() { m_bMeshDirty = false; }

  BetterList<HUDMesh*> m_MeshList;
  BetterList<HUDMesh*> m_ValidList;
  HUDMesh* m_MeshFont = nullptr;
  HUDMesh* m_curFontMesh = nullptr;
  bool m_bMeshDirty = false;

 private:
  // Owns every mesh m_MeshList names.
  std::vector<std::unique_ptr<HUDMesh>> owned_;
  HUDMesh* NewMesh();
};
