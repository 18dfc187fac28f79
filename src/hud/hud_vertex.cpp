/*
 * Builds and recycles the quads that HUD titles are drawn with. QueryVertex hands out a quad, one
 * of the Init methods or SlicedFill gives it corners, texture coordinates and an atlas-independent
 * scale, and ReleaseVertex puts it on an intrusive free list linked through m_pNext. The list, the
 * block counter and the id counter are static and unlocked, so calls must not overlap between
 * threads.
 */
#include "hud/hud_vertex.h"

#include "atlas/c_atlas_mng.h"
#include "hud/hud_mesh.h"

std::vector<std::unique_ptr<HUDVertex[]>>& HUDVertex::Blocks() {
  static std::vector<std::unique_ptr<HUDVertex[]>> blocks;
  return blocks;
}

HUDVertex* HUDVertex::QueryVertex() {
  // Reuse comes first and keeps the old m_nID; new numbers, starting at 1, are given only when the
  // free list is empty.
  if (HUDVertex* v = s_InvalidList) {
    s_InvalidList = v->m_pNext;
    v->m_pNext = nullptr;
    --s_nInvalidCount;
    return v;
  }
  // s_nBlockUsed starts at kBlockSize, so the first call lands here too. Growing the outer vector
  // moves only the block pointers, so quads already handed out keep their addresses.
  if (s_nBlockUsed == kBlockSize) {
    Blocks().push_back(std::make_unique<HUDVertex[]>(kBlockSize));
    s_nBlockUsed = 0;
  }
  HUDVertex* v = &Blocks().back()[static_cast<size_t>(s_nBlockUsed++)];
  v->m_nID = ++s_nVertexID;
  return v;
}

void HUDVertex::ReleaseVertex(HUDVertex* vertex) {
  if (!vertex) return;
  vertex->hudGif = nullptr;
  vertex->m_pNext = s_InvalidList;
  s_InvalidList = vertex;
  ++s_nInvalidCount;
}

engine::RectF HUDVertex::ConvertToTexCoords(engine::RectF rect, int32_t texWidth, int32_t texHeight) {
  if (texWidth == 0 || texHeight == 0) return rect;
  const float w = static_cast<float>(texWidth), h = static_cast<float>(texHeight);
  // Flipping v swaps the y edges: on a 256 x 256 page, y 0..64 becomes v 0.75..1.
  return engine::RectF::MinMaxRect(rect.xMin() / w, 1.0f - rect.yMax() / h, rect.xMax() / w, 1.0f - rect.yMin() / h);
}

// With minX -2, maxX 8 and advance 5 the width is 10; with minX 1 it is 9.
int32_t HUDVertex::GetCharWidth(const engine::CharacterInfo& glyph) {
  if (glyph.advance >= glyph.maxX) return glyph.advance;
  return glyph.minX < 0 ? glyph.maxX - glyph.minX : glyph.maxX + glyph.minX;
}

void HUDVertex::InitSprite(int32_t w, int32_t h) {
  ch = 0;
  // Set before the lookup, so the early return leaves the quad marked unresolved, with its old
  // size and corners.
  AtlasID = -1;
  CAtlasMng* mng = CAtlasMng::instance();
  UISpriteInfo* sprite = mng ? mng->GetSafeSpriteByID(SpriteID) : nullptr;
  if (!sprite) return;
  UITexAtlas* atlas = mng->GetAtlasByID(sprite->m_nAtlasID);
  // Atlas id 0 means a glyph of the font mesh; a sprite without an atlas (the
  // manager's default sprite) is batched apart instead.
  AtlasID = sprite->m_nAtlasID > 0 ? sprite->m_nAtlasID : -1;
  width = static_cast<int16_t>(w > 0 ? w : static_cast<int32_t>(sprite->outer.width));
  height = static_cast<int16_t>(h > 0 ? h : static_cast<int32_t>(sprite->outer.height));
  Scale = 1;
  engine::RectF uv = sprite->outer;
  if (atlas && atlas->coordinates() == UITexAtlas::Coordinates::Pixels)
    uv = ConvertToTexCoords(uv, atlas->texWidth(), atlas->texHeight());
  const float fw = width, fh = height;
  vecRU = {fw, 0};
  vecRD = {fw, fh};
  vecLD = {0, fh};
  vecLU = {0, 0};
  uvRU = {uv.xMax(), uv.yMin()};
  uvRD = {uv.xMax(), uv.yMax()};
  uvLD = {uv.xMin(), uv.yMax()};
  uvLU = {uv.xMin(), uv.yMin()};
  SetColor({255, 255, 255, 255});
}

void HUDVertex::InitChar(const engine::CharacterInfo& glyph) {
  width = static_cast<int16_t>(GetCharWidth(glyph));
  height = static_cast<int16_t>(glyph.glyphHeight());
  Scale = 1;
  AtlasID = 0;
  SpriteID = 0;
  const float x0 = glyph.minX, x1 = glyph.maxX, y0 = glyph.minY, y1 = glyph.maxY;
  vecRU = {x1, y0};
  vecRD = {x1, y1};
  vecLD = {x0, y1};
  vecLU = {x0, y0};
  RebuildCharUV(glyph);
}

void HUDVertex::RebuildCharUV(const engine::CharacterInfo& glyph) {
  // vecRU has the smaller y, which is the glyph's bottom edge, so it takes the bottom right
  // coordinate.
  uvRU = glyph.uvBottomRight;
  uvRD = glyph.uvTopRight;
  uvLD = glyph.uvTopLeft;
  uvLU = glyph.uvBottomLeft;
}

void HUDVertex::SlicedFill(int32_t w, int32_t h, int32_t x, int32_t y, float uL, float vT, float uR, float vB) {
  const float x0 = x, y0 = y, x1 = x + w, y1 = y + h;
  vecRU = {x1, y0};
  vecRD = {x1, y1};
  vecLD = {x0, y1};
  vecLU = {x0, y0};
  uvRU = {uR, vT};
  uvRD = {uR, vB};
  uvLD = {uL, vB};
  uvLU = {uL, vT};
  SetColor({255, 255, 255, 255});
  ch = 0;
  Scale = 1;
  // A quad that is not in a mesh has nothing to notify.
  if (hudMesh) hudMesh->VertexDirty();
}
