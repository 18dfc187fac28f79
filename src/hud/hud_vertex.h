#pragma once
// HUDVertex: one overhead quad, anchored at a world point and displaced from
// its projection by pixel offsets (x right, y up). Quads are pooled for the
// life of the process; a quad's identity number never changes, so meshes can
// find it again in constant time.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/fonts/font.h"
#include "engine/math.h"
#include "serialization/value_types.h"

class HUDMesh;
class HUDGif;

// Aligned to cache lines and laid out by use: a character's move touches only
// the first line of each of its quads, a mesh rebuild the first two; the
// third holds what frames do not touch.
class alignas(64) HUDVertex {
 public:
  // Line 1: the anchor, the placement and the colours.
  engine::Vec3 WorldPos;
  float Scale = 1;
  engine::Vec2 ScreenPos;
  engine::Vec2 Offset;
  engine::Vec2 Move;
  HUDMesh* hudMesh = nullptr;
  // Named by their place on screen.
  engine::Rgba32 clrRD, clrRU, clrLU, clrLD;
  // Line 2: corners relative to the quad's origin, named as in a downward
  // y space (vecRU has the larger x and the smaller y), and their texture
  // coordinates.
  engine::Vec2 vecRU, vecRD, vecLD, vecLU;
  engine::Vec2 uvRD, uvRU, uvLU, uvLD;
  // Line 3.
  HUDVertex* m_pNext = nullptr;
  int32_t m_nID = 0;
  int32_t SpriteID = 0;
  // 0: a glyph of the HUD font; -1: a sprite the atlas manager did not resolve.
  int32_t AtlasID = 0;
  char16_t ch = 0;
  int16_t width = 0, height = 0;
  // Where the quad sits in its mesh: a hint for taking it out.
  int32_t m_hudVertexIndex = 0;
  HUDGif* hudGif = nullptr;

  // Takes a quad from the free list, or makes one with the next identity
  // number. A reused quad keeps its previous fields.
  static HUDVertex* QueryVertex();
  // Back onto the free list; the caller has taken it out of its mesh.
  static void ReleaseVertex(HUDVertex* vertex);

  void InitSprite(int32_t w, int32_t h);
  void InitChar(const engine::CharacterInfo& glyph);
  void RebuildCharUV(const engine::CharacterInfo& glyph);
  // One piece of a nine-slice, at (x, y) of size w x h with the texture
  // rectangle uL..uR, vB..vT; `width` and `height` are left as they are.
  void SlicedFill(int32_t w, int32_t h, int32_t x, int32_t y, float uL, float vT, float uR, float vB);
  void SetColor(engine::Rgba32 c) { clrRD = clrRU = clrLU = clrLD = c; }

  // Page pixels (y down from the top) to texture coordinates (v up).
  static engine::RectF ConvertToTexCoords(engine::RectF rect, int32_t texWidth, int32_t texHeight);
  static int32_t GetCharWidth(const engine::CharacterInfo& glyph);
  int32_t ID() const { return m_nID; }

  static inline HUDVertex* s_InvalidList = nullptr;
  static inline int32_t s_nInvalidCount = 0;
  static inline int32_t s_nVertexID = 0;

 private:
  // Every quad ever made, in blocks: quads made together (a title's) lie
  // together in memory, which the per-frame mesh fill walks in order. They
  // are never destroyed while the process runs.
  static constexpr int32_t kBlockSize = 256;
  static std::vector<std::unique_ptr<HUDVertex[]>>& Blocks();
  static inline int32_t s_nBlockUsed = kBlockSize;
};
