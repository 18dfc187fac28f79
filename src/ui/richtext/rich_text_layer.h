#pragma once
// RichTextLayer: the pictures of a rich label drawn from one texture, on a
// hidden child of the label: the sprites of one atlas page (static icons and
// animated emoticons on layers of their own, so that an emoticon's frame
// change rebuilds only the emoticon layer), or solid fills such as link
// underlines. A canvas batches by texture per graphic, so a label that mixes
// glyphs and sprites draws through one graphic per texture.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math.h"
#include "engine/ui/graphic.h"

namespace richtext {

class RichTextLayer final : public engine::ui::Graphic {
 public:
  const char* TypeName() const override { return "RichTextLayer"; }

  // A rectangle in the label's space; `sprite` 0 is a solid fill.
  struct Quad {
    int32_t sprite = 0;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    engine::Rgba32 color{255, 255, 255, 255};
    bool operator==(const Quad&) const = default;
  };

  int32_t atlasId() const { return atlasId_; }
  bool animated() const { return animated_; }
  const std::vector<Quad>& quads() const { return quads_; }
  // Takes the quads (swapping storage with `quads`); the layer rebuilds only
  // when they or its atlas differ from what it holds.
  void SetQuads(int32_t atlasId, bool animated, std::vector<Quad>& quads);

  std::shared_ptr<engine::Texture2D> mainTexture() const override;
  void OnPopulateMesh(engine::ui::VertexHelper& vh) override;
  bool IsRaycastLocationValid(engine::Vec2) const override { return false; }
  bool PollsOutsideState() const override { return true; }  // the atlas's pages

 protected:
  // The atlas's pages arrived or were released since the last build.
  bool ContentChanged() override;
  void ContentBuilt() override;

 private:
  int32_t AtlasVersion() const;
  int32_t atlasId_ = 0;
  bool animated_ = false;
  std::vector<Quad> quads_;
  int32_t builtVersion_ = -1;
};

}  // namespace richtext
