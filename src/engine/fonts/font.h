#pragma once
// Dynamic fonts over SDL_ttf: glyphs are rasterised on request into one
// atlas texture. When the atlas is full it is re-packed into a bigger
// texture, every glyph's texture coordinates change and `textureRebuilt`
// runs, so users refresh what they built from the old coordinates.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/delegate.h"
#include "engine/math.h"

namespace engine {

class Texture2D;
class Material;

enum class FontStyle { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };

// One glyph of one size and style. Edges are in pixels relative to the pen
// position on the baseline, y upward; uv corners are in the atlas texture.
struct CharacterInfo {
  char32_t index = 0;
  int size = 0;
  FontStyle style = FontStyle::Normal;
  int advance = 0;
  int minX = 0, maxX = 0, minY = 0, maxY = 0;
  Vec2 uvBottomLeft, uvBottomRight, uvTopLeft, uvTopRight;
  int glyphWidth() const { return maxX - minX; }
  int glyphHeight() const { return maxY - minY; }
};

class Font {
 public:
  // A font from TrueType/OpenType bytes (a collection opens its first face).
  // Bytes that are not a font give an empty font and a log line.
  static std::shared_ptr<Font> FromBytes(std::vector<uint8_t> bytes, const std::string& name, int defaultSize = 16);
  static std::shared_ptr<Font> FromFile(const std::string& path, int defaultSize = 16);
  // An empty font standing for one that could not be found (whoever looked logged it).
  static std::shared_ptr<Font> Missing(const std::string& name);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  const std::string& name() const { return name_; }
  // False for an empty font (one that failed to load).
  bool valid() const { return !bytes_.empty(); }
  int fontSize() const { return defaultSize_; }
  // The atlas texture and a "UI/Default" material showing it.
  const std::shared_ptr<Texture2D>& texture() const { return texture_; }
  const std::shared_ptr<Material>& material() const { return material_; }

  // Makes sure every character of the UTF-8 text is in the atlas at that
  // size (0: the font's size) and style. False when some character could
  // not be added (not in the font, or the atlas is at its largest size).
  bool RequestCharactersInTexture(const std::string& text, int size = 0, FontStyle style = FontStyle::Normal);
  // The glyph record of a character requested before; false when it is not in the atlas.
  bool GetCharacterInfo(char32_t ch, CharacterInfo& info, int size = 0, FontStyle style = FontStyle::Normal) const;
  bool HasCharacter(char32_t ch) const;
  // Line metrics at a size (0: the font's size).
  int ascent(int size = 0);
  int lineHeight(int size = 0);

  // Runs after the atlas was re-packed into a bigger texture.
  HandlerChain<Font*> textureRebuilt;
  int atlasRebuildCount() const { return rebuilds_; }

 private:
  struct Glyph {
    CharacterInfo info;
    int w = 0, h = 0;  // bitmap size
    int x = 0, y = 0;  // place in the atlas (bottom-left, in pixels)
  };
  using Key = std::tuple<char32_t, int, int>;
  struct Face;

  Font(std::vector<uint8_t> bytes, std::string name, int defaultSize);
  Face* FaceFor(int size, FontStyle style) const;  // opened on first use
  bool AddGlyph(char32_t ch, int size, FontStyle style);
  // Shelves of glyphs from the bottom-left corner up.
  struct Packer {
    int width = 0, height = 0;
    int x = 0, y = 0, shelfHeight = 0;
    bool Place(Glyph& g);  // false when the glyph does not fit
  };
  // Renders the glyph into block_ as the texels of its box (w x h, bottom row first).
  bool Rasterise(Face* face, char32_t ch, const Glyph& g);
  void UpdateUv(Glyph& g);
  // Re-packs into a bigger atlas with at least `room` free pixels besides
  // what the glyphs take, moving their pixels along; false (nothing changed)
  // past the largest size. `pending`, a glyph just placed in glyphs_ whose
  // pixels are not in the atlas yet, gets a place but no pixels.
  bool Grow(int64_t room = 0, const Glyph* pending = nullptr);

  std::string name_;
  std::vector<uint8_t> bytes_;
  int defaultSize_;
  mutable std::map<std::pair<int, int>, std::unique_ptr<Face>> faces_;
  std::map<Key, Glyph> glyphs_;
  std::shared_ptr<Texture2D> texture_;
  std::shared_ptr<Material> material_;
  Packer packer_;
  std::vector<Rgba32> block_;  // the texels of the glyph being added
  int rebuilds_ = 0;
};

// Code points of a UTF-8 text; malformed bytes become U+FFFD.
std::u32string DecodeUtf8(const std::string& text);

}  // namespace engine
