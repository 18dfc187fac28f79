/*
 * Keeps meshes by sprite atlas plus one for text, and records their draws into a command buffer.
 * QueryMesh and FontMesh hand out a mesh and list it in m_ValidList; FillMesh then updates the
 * dirty ones and drops those left empty, and RenderTo draws what remains. m_bMeshDirty is raised
 * when a mesh joins or leaves through these steps and lowered by RenderTo.
 */
#include "hud/hud_render.h"

#include "engine/render/command_buffer.h"
#include "engine/render/matrix.h"
#include "hud/hud_title_base.h"

HUDMesh* HUDRender::NewMesh() {
  owned_.push_back(std::make_unique<HUDMesh>());
  return owned_.back().get();
}

HUDMesh* HUDRender::QueryMesh(int32_t atlasID) {
  for (int32_t i = m_ValidList.size - 1; i >= 0; --i)
    if (m_ValidList[i]->AtlasID() == atlasID && m_ValidList[i] != m_MeshFont) return m_ValidList[i];
  for (int32_t i = m_MeshList.size - 1; i >= 0; --i) {
    HUDMesh* mesh = m_MeshList[i];
    if (mesh->AtlasID() == atlasID && mesh != m_MeshFont) {
      m_ValidList.Add(mesh);
      mesh->SetAtlasID(atlasID);
      m_bMeshDirty = true;
      return mesh;
    }
  }
  HUDMesh* mesh = NewMesh();
  mesh->SetAtlasID(atlasID);
  m_MeshList.Add(mesh);
  m_ValidList.Add(mesh);
  m_bMeshDirty = true;
  return mesh;
}

HUDMesh* HUDRender::FontMesh() {
  if (m_curFontMesh) return m_curFontMesh;
  if (!m_MeshFont) {
    m_MeshFont = NewMesh();
    m_MeshList.Add(m_MeshFont);
  }
  m_ValidList.Add(m_MeshFont);
  m_curFontMesh = m_MeshFont;
  m_bMeshDirty = true;
  m_MeshFont->SetFont(HUDTitleBase::GetHUDTitleFont());
  return m_curFontMesh;
}

void HUDRender::OnChangeFont(UIFont* font) {
  if (m_MeshFont) m_MeshFont->SetFont(font);
}

void HUDRender::FillMesh() {
  // Backwards, so that RemoveAt(i) shifts only meshes already visited.
  for (int32_t i = m_ValidList.size - 1; i >= 0; --i) {
    HUDMesh* mesh = m_ValidList[i];
    if (!mesh->IsDirty()) continue;
    const int32_t before = mesh->OldSpriteNumb();
    mesh->UpdateLogic();
    const int32_t after = mesh->OldSpriteNumb();
    if ((before == 0) != (after == 0)) m_bMeshDirty = true;
    if (after == 0) {
      m_ValidList.RemoveAt(i);
      // Forgetting the current font mesh makes the next FontMesh call list it again; otherwise
      // that call would return early and new text would not be drawn.
      if (mesh == m_MeshFont) m_curFontMesh = nullptr;
      else mesh->CleanAllVertex();
      m_bMeshDirty = true;
    }
  }
}

void HUDRender::RenderTo(engine::CommandBuffer& buffer) {
  m_bMeshDirty = false;
  if (m_ValidList.size == 0) return;
  const engine::Matrix4x4 identity = engine::Matrix4x4::Identity();
  // Atlas id 0 marks text, so pass 0 draws the sprite meshes and pass 1 the text.
  for (int pass = 0; pass < 2; ++pass)
    for (int32_t i = 0; i < m_ValidList.size; ++i) {
      HUDMesh* mesh = m_ValidList[i];
      const bool text = mesh->AtlasID() == 0;
      if (mesh->OldSpriteNumb() == 0 || !mesh->m_Mesh || text != (pass == 1)) continue;
      buffer.DrawMesh(mesh->m_Mesh, identity, mesh->m_mat);
    }
}

void HUDRender::FastClearVertex() {
  m_curFontMesh = nullptr;
  for (int32_t i = 0; i < m_ValidList.size; ++i) m_ValidList[i]->FastClearVertex();
  m_ValidList.Clear();
}

void HUDRender::Release() {
  for (int32_t i = 0; i < m_MeshList.size; ++i) m_MeshList[i]->Release();
  m_MeshFont = nullptr;
  m_curFontMesh = nullptr;
  m_MeshList.Clear();
  m_ValidList.Clear();
  // Last, because the lists and font pointers above refer to meshes owned here.
  owned_.clear();
}
