/*
 * Turns a label's quads into one mesh and decides when that mesh is out of date. SetQuads replaces
 * the content and marks the vertices dirty; OnPopulateMesh later writes four vertices per quad.
 * The atlas is looked up again by its id at each use, so no pointer to it is kept, and the version
 * recorded by ContentBuilt is what ContentChanged compares against.
 */
#include "ui/richtext/rich_text_layer.h"

#include "atlas/c_atlas_mng.h"
#include "hud/hud_vertex.h"

namespace richtext {

void RichTextLayer::SetQuads(int32_t atlasId, bool animated, std::vector<Quad>& quads) {
  if (atlasId == atlasId_ && animated == animated_ && quads == quads_) return;
  atlasId_ = atlasId;
  animated_ = animated;
  // The caller's vector now holds the previous quads and must be cleared before it is refilled;
  // after the early return above it is unchanged.
  quads_.swap(quads);
  SetVerticesDirty();
}

std::shared_ptr<engine::Texture2D> RichTextLayer::mainTexture() const {
  CAtlasMng* mng = CAtlasMng::s_pAltasMng;
  UITexAtlas* atlas = mng && atlasId_ > 0 ? mng->GetAtlasByID(atlasId_) : nullptr;
  return atlas ? atlas->mainTexture() : nullptr;
}

int32_t RichTextLayer::AtlasVersion() const {
  CAtlasMng* mng = CAtlasMng::s_pAltasMng;
  UITexAtlas* atlas = mng && atlasId_ > 0 ? mng->GetAtlasByID(atlasId_) : nullptr;
  return atlas ? atlas->m_nVersion : 0;
}

// AtlasVersion is 0 without an atlas while builtVersion_ starts at -1, so even a layer of solid
// fills reports a change on its first check.
bool RichTextLayer::ContentChanged() { return AtlasVersion() != builtVersion_; }
void RichTextLayer::ContentBuilt() { builtVersion_ = AtlasVersion(); }

void RichTextLayer::OnPopulateMesh(engine::ui::VertexHelper& vh) {
  CAtlasMng* mng = CAtlasMng::s_pAltasMng;
  if (atlasId_ > 0 && !mainTexture()) return;  // no page yet: nothing rather than white boxes
  for (const Quad& q : quads_) {
    // Texture coordinates with v upward, as the atlas pages are drawn.
    engine::RectF uv{0, 0, 1, 1};
    if (q.sprite != 0) {
      UISpriteInfo* sprite = mng ? mng->GetSpriteByID(q.sprite) : nullptr;
      UITexAtlas* atlas = sprite && mng ? mng->GetAtlasByID(sprite->m_nAtlasID) : nullptr;
      // An unknown sprite drops only its own quad.
      if (!sprite || !atlas) continue;
      uv = sprite->outer;
      if (atlas->coordinates() == UITexAtlas::Coordinates::Pixels)
        uv = HUDVertex::ConvertToTexCoords(uv, atlas->texWidth(), atlas->texHeight());
    }
    const engine::ui::UIVertex v[4] = {{{q.x0, q.y0, 0}, q.color, {uv.xMin(), uv.yMin()}},
                                       {{q.x0, q.y1, 0}, q.color, {uv.xMin(), uv.yMax()}},
                                       {{q.x1, q.y1, 0}, q.color, {uv.xMax(), uv.yMax()}},
                                       {{q.x1, q.y0, 0}, q.color, {uv.xMax(), uv.yMin()}}};
    vh.AddQuad(v);
  }
}

}  // namespace richtext
