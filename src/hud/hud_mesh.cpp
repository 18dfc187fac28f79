/*
 * Collects quads that share a texture and turns them into one engine mesh with a matching
 * material. PushHUDVertex and EraseHUDVertex only edit the quad list and set the dirty flag; the
 * next UpdateLogic rebuilds the vertex arrays and hands them to the mesh. On the texture side
 * SetAtlasID leads through QueryTexture to OnLoadHudAtlas, while atlas id 0 means the texture
 * comes from the font given to SetFont. The quads belong to the caller, who must erase them here
 * before recycling them. Camera and scale are static and shared by all meshes.
 */
#include "hud/hud_mesh.h"

#include <algorithm>

#include "atlas/c_atlas_mng.h"
#include "atlas/ui_font.h"
#include "engine/fonts/font.h"
#include "engine/player.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "hud/hud_vertex.h"

namespace {

constexpr const char* kSpriteShader = "Unlit/HUDSprite";
constexpr const char* kFontShader = "Unlit/HUDFont";

engine::RuntimePlatform CurrentPlatform() {
  engine::Player* p = engine::Player::Current();
  return p ? p->application().platform() : engine::RuntimePlatform::Desktop;
}

}  // namespace

// Gives no atlas reference back; Release or CleanAllVertex has to run first for that.
HUDMesh::~HUDMesh() = default;

float HUDMesh::GetReserveY() { return CurrentPlatform() == engine::RuntimePlatform::IOS ? -1.0f : 1.0f; }

// The flag must be set before the lookup, which finds no new camera outside the game.
void HUDMesh::OnEnterGame() {
  s_bEnterGame = true;
  GetHUDMainCamera();
}

void HUDMesh::OnLeaveGame() {
  s_bEnterGame = false;
  s_mainCamera = nullptr;
}

// Returns the cached camera, or looks it up again on each call until the engine's main camera
// carries the expected tag. The result can be null even in the game, so callers must check it.
engine::Camera* HUDMesh::GetHUDMainCamera() {
  engine::Camera* camera = s_mainCamera.Get();
  if (!camera && s_bEnterGame) {
    camera = engine::Camera::main();
    if (camera && camera->node()->tag() == "MainCamera") s_mainCamera = camera;
    else camera = nullptr;
  }
  return camera;
}

void HUDMesh::ResetStatics() {
  s_mainCamera = nullptr;
  s_bEnterGame = false;
  // Repeats the initial values in the header; change both together.
  s_fCameraScale = s_fCameraScaleX = s_fCameraScaleY = 0.8f;
  s_fNumberScale = 1;
}

void HUDMesh::EnsureMaterial(const char* shader) {
  // The first caller decides the shader: a mesh that got its material from SetAtlasID keeps the
  // sprite shader even if SetFont follows.
  if (m_mat) return;
  m_mat = std::make_shared<engine::Material>(shader);
  m_mat->name = "hud_material";
}

void HUDMesh::SetAtlasID(int32_t id) {
  // Runs before mAtlasID changes, because ReleaseTexture gives back whatever id is stored at that
  // moment.
  if (id != mAtlasID && mAtlasID != 0) ReleaseTexture();
  mAtlasID = id;
  if (!m_mat) {
    EnsureMaterial(kSpriteShader);
    if (CurrentPlatform() != engine::RuntimePlatform::Editor) m_mat->EnableKeyword("MAIN_ALPHA_ON");
  }
  if (id != 0) QueryTexture();
}

void HUDMesh::QueryTexture() {
  if (m_bQueryTexture || mAtlasID == 0) return;
  // Pairs one QueryAtlasByID with one ReleaseAtlasByID, so repeated calls take a single reference.
  // It is set even without a manager; ReleaseTexture then just clears it.
  m_bQueryTexture = true;
  referenceHolder_ = CAtlasMng::instance();
  if (referenceHolder_) {
    if (!onAtlasLoaded_) {
      std::weak_ptr<HUDMesh*> alive = alive_;
      onAtlasLoaded_ = [alive] {
        if (auto self = alive.lock()) (*self)->OnLoadHudAtlas();
      };
    }
    referenceHolder_->QueryAtlasByID(mAtlasID, onAtlasLoaded_);
  }
  // An atlas that is already loaded shows at once; otherwise this changes no texture and the
  // callback does the work later.
  OnLoadHudAtlas();
}

void HUDMesh::ReleaseTexture() {
  if (!m_bQueryTexture) return;
  m_bQueryTexture = false;
  // The pointer is compared before it is used, since the manager it names may have been replaced.
  // mAtlasID stays, so the next push can query the same atlas again.
  if (referenceHolder_ && referenceHolder_ == CAtlasMng::s_pAltasMng) referenceHolder_->ReleaseAtlasByID(mAtlasID);
  referenceHolder_ = nullptr;
}

void HUDMesh::CopyFontTexture() {
  UIFont* font = mFont.Get();
  std::shared_ptr<engine::Font> dynamic = font ? font->dynamicFont() : nullptr;
  if (!dynamic || !dynamic->material()) return;
  const engine::Material& source = *dynamic->material();
  // m_mat is used unchecked: callers run EnsureMaterial first.
  m_mat->SetMainTexture(source.mainTexture());
  m_mat->mainTextureOffset = source.mainTextureOffset;
  m_mat->mainTextureScale = source.mainTextureScale;
  m_mat->SetFloat("_ReverseY", GetReserveY());
}

void HUDMesh::OnLoadHudAtlas() {
  if (mAtlasID != 0) {
    CAtlasMng* mng = CAtlasMng::s_pAltasMng;
    UITexAtlas* atlas = mng ? mng->GetAtlasByID(mAtlasID) : nullptr;
    if (atlas && m_mat) {
      m_mat->SetMainTexture(atlas->mainTexture());
      m_mat->SetTexture("_MainAlpha", atlas->MainAlphaTexture());
    }
  } else {
    UIFont* font = mFont.Get();
    std::shared_ptr<engine::Font> dynamic = font ? font->dynamicFont() : nullptr;
    if (dynamic && dynamic->material()) {
      EnsureMaterial(kFontShader);
      CopyFontTexture();
    }
  }
  if (m_mat) m_mat->SetFloat("_ReverseY", GetReserveY());
}

void HUDMesh::SetFont(UIFont* font) {
  EnsureMaterial(kFontShader);
  mFont = font;
  CopyFontTexture();
}

void HUDMesh::PushHUDVertex(HUDVertex* vertex) {
  // The size before Add is the slot the quad is about to take; EraseHUDVertex tries this slot
  // first.
  vertex->m_hudVertexIndex = m_SpriteVertex.size;
  m_SpriteVertex.Add(vertex);
  mDirty = true;
  // Takes the atlas reference again after CleanAllVertex gave it back.
  if (!m_bQueryTexture) QueryTexture();
}

void HUDMesh::EraseHUDVertex(HUDVertex* vertex) {
  const int32_t id = vertex->ID();
  int32_t slot = -1;
  const int32_t hint = vertex->m_hudVertexIndex;
  // The hint can be stale, so it counts only if the quad in that slot has the same ID; otherwise
  // the list is searched from the end.
  if (hint >= 0 && hint < m_SpriteVertex.size && m_SpriteVertex[hint] && m_SpriteVertex[hint]->ID() == id) {
    slot = hint;
  } else {
    for (int32_t i = m_SpriteVertex.size - 1; i >= 0; --i)
      if (m_SpriteVertex[i] && m_SpriteVertex[i]->ID() == id) {
        slot = i;
        break;
      }
  }
  if (slot < 0) return;
  // Emptied, not removed: the other quads keep their slots and hints until UpdateLogic closes the
  // gaps in one pass.
  m_SpriteVertex[slot] = nullptr;
  mDirty = true;
  mHaveNullVertex = true;
}

void HUDMesh::CleanAllVertex() {
  FastClearVertex();
  ReleaseTexture();
}

// Keeps the atlas reference, unlike CleanAllVertex, for a mesh that will soon be filled again.
void HUDMesh::FastClearVertex() {
  m_SpriteVertex.Clear();
  mHaveNullVertex = false;
  mDirty = true;
}

void HUDMesh::UpdateLogic() {
  if (!mDirty) return;
  mDirty = false;
  ++rebuilds_;
  // Quads keep their index hints unless taking out the erased ones moved them.
  const bool compacted = mHaveNullVertex;
  if (mHaveNullVertex) {
    m_SpriteVertex.ClearNullItem();
    mHaveNullVertex = false;
  }
  // The last rebuild set size to the full capacity, so this is the old capacity, not the old quad
  // count.
  const int32_t previous = mVerts.size;
  const int32_t quads = m_SpriteVertex.size;
  const int32_t want = quads * 4;
  mVerts.CleanPreWrite(want);
  mOffset.CleanPreWrite(want);
  mUvs.CleanPreWrite(want);
  mCols.CleanPreWrite(want);
  const float sx = s_fCameraScaleX, sy = s_fCameraScaleY;
  // Written through the storage directly: CleanPreWrite made room for every quad.
  engine::Vec3* pos = mVerts.buffer.data();
  engine::Vec2* off = mOffset.buffer.data();
  engine::Vec2* uv = mUvs.buffer.data();
  engine::Rgba32* col = mCols.buffer.data();
  constexpr int32_t kAhead = 16;  // quads are reached through pointers: fetch a few ahead
  for (int32_t i = 0; i < quads; ++i) {
    if (i + kAhead < quads) {
      // The two cache lines a rebuild reads (see HUDVertex).
      __builtin_prefetch(m_SpriteVertex[i + kAhead]);
      __builtin_prefetch(reinterpret_cast<const char*>(m_SpriteVertex[i + kAhead]) + 64);
    }
    HUDVertex* q = m_SpriteVertex[i];
    if (compacted) q->m_hudVertexIndex = i;
    const size_t v = static_cast<size_t>(i) * 4;
    pos[v] = pos[v + 1] = pos[v + 2] = pos[v + 3] = q->WorldPos;
    const float kx = sx * q->Scale, ky = sy * q->Scale;
    const float ox = q->Offset.x, oy = q->Offset.y, mx = q->Move.x, my = q->Move.y;
    // The corner and Offset are scaled, Move is not. With corner x 10, Offset 5, scale 0.8 and
    // Move 2 the result is (10 + 5) * 0.8 + 2 = 14.
    off[v] = {(q->vecRU.x + ox) * kx + mx, (q->vecRU.y + oy) * ky + my};
    off[v + 1] = {(q->vecRD.x + ox) * kx + mx, (q->vecRD.y + oy) * ky + my};
    off[v + 2] = {(q->vecLD.x + ox) * kx + mx, (q->vecLD.y + oy) * ky + my};
    off[v + 3] = {(q->vecLU.x + ox) * kx + mx, (q->vecLU.y + oy) * ky + my};
    uv[v] = q->uvRU;
    uv[v + 1] = q->uvRD;
    uv[v + 2] = q->uvLD;
    uv[v + 3] = q->uvLU;
    col[v] = q->clrRD;
    col[v + 1] = q->clrRU;
    col[v + 2] = q->clrLU;
    col[v + 3] = q->clrLD;
  }
  const int32_t n = want, capacity = mVerts.Capacity();
  // Spare slots repeat the last vertex and so have no area. With 3 quads in room for 5, vertices
  // 12 to 19 all copy vertex 11. Without quads there is no last vertex to copy.
  if (n > 0 && n < capacity) {
    std::fill(pos + n, pos + capacity, pos[n - 1]);
    std::fill(off + n, off + capacity, off[n - 1]);
    std::fill(uv + n, uv + capacity, uv[n - 1]);
    std::fill(col + n, col + capacity, col[n - 1]);
  }
  mVerts.size = mOffset.size = mUvs.size = mCols.size = capacity;
  const bool reindex = capacity != previous;
  if (reindex) {
    const int32_t slots = capacity / 4;
    mIndices.CleanPreWrite(slots * 6);
    // Two triangles per quad; slot 1 gives 4, 5, 6 and 6, 7, 4. They depend only on the capacity,
    // so they outlast most rebuilds.
    for (int32_t q = 0; q < slots; ++q)
      for (int32_t k : {0, 1, 2, 2, 3, 0}) mIndices.Add(4 * q + k);
  }
  if (!m_Mesh) {
    m_Mesh = std::make_shared<engine::Mesh>();
    m_Mesh->name = "hud_mesh";
    m_Mesh->MarkDynamic();
    m_Mesh->dontSave = true;
  } else if (reindex || static_cast<int32_t>(m_Mesh->vertexCount()) != capacity) {
    m_Mesh->Clear();
  }
  // The whole storage goes to the engine mesh. Once both have the same
  // length they trade places instead of copying: every rebuild rewrites all
  // of the storage anyway.
  auto give = [](auto& list, auto& stream) {
    // After a swap the list holds an older rebuild's data; read the current geometry from m_Mesh.
    if (stream.size() == list.buffer.size()) std::swap(stream, list.buffer);
    else stream = list.buffer;
  };
  give(mVerts, m_Mesh->vertices);
  give(mUvs, m_Mesh->uv);
  give(mOffset, m_Mesh->uv2);
  give(mCols, m_Mesh->colors);
  // The size test also catches a new mesh made after Release, when the capacity has not changed
  // but the mesh has no triangles yet.
  if (reindex || m_Mesh->triangles.size() != mIndices.buffer.size()) m_Mesh->triangles = mIndices.buffer;
  // Picks up an atlas or font texture that changed since the last rebuild.
  OnLoadHudAtlas();
  m_nOldSpriteNumb = quads;
}

void HUDMesh::Release() {
  CleanAllVertex();
  m_Mesh.reset();
  m_mat.reset();
}
