#include "engine/fonts/font.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "engine/log.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"

namespace engine {
namespace {

constexpr int kInitialAtlas = 256;
constexpr int kMaxAtlas = 4096;
constexpr int kPadding = 1;  // keeps bilinear sampling from bleeding into neighbours

int TtfStyle(FontStyle s) {
  int out = TTF_STYLE_NORMAL;
  if (s == FontStyle::Bold || s == FontStyle::BoldAndItalic) out |= TTF_STYLE_BOLD;
  if (s == FontStyle::Italic || s == FontStyle::BoldAndItalic) out |= TTF_STYLE_ITALIC;
  return out;
}

}  // namespace

std::u32string DecodeUtf8(const std::string& text) {
  std::u32string out;
  out.reserve(text.size());
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  for (size_t i = 0; i < n;) {
    unsigned c = s[i];
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0) {
      out.push_back(U'\uFFFD');
      ++i;
      continue;
    }
    char32_t cp = extra == 0 ? c : (c & (0x3F >> extra));
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      if (i + static_cast<size_t>(k) >= n || (s[i + k] & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    if (!ok) {
      out.push_back(U'\uFFFD');
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

struct Font::Face {
  TTF_Font* font = nullptr;
  ~Face() {
    if (font) TTF_CloseFont(font);
  }
};

Font::Font(std::vector<uint8_t> bytes, std::string name, int defaultSize)
    : name_(std::move(name)), bytes_(std::move(bytes)), defaultSize_(defaultSize > 0 ? defaultSize : 16) {
  texture_ = std::make_shared<Texture2D>(kInitialAtlas, kInitialAtlas);
  packer_ = Packer{kInitialAtlas, kInitialAtlas};
  texture_->name = "Font Texture " + name_;
  material_ = std::make_shared<Material>("UI/Default");
  material_->name = "Font Material " + name_;
  material_->SetMainTexture(texture_);
}

Font::~Font() {
  faces_.clear();
  TTF_Quit();  // balances the TTF_Init of FromBytes
}

std::shared_ptr<Font> Font::Missing(const std::string& name) {
  TTF_Init();  // every font's destructor balances one
  return std::shared_ptr<Font>(new Font({}, name, 16));
}

std::shared_ptr<Font> Font::FromBytes(std::vector<uint8_t> bytes, const std::string& name, int defaultSize) {
  if (TTF_Init() != 0) {
    platform_log::Write(LogLevel::Error, std::string("font: cannot start SDL_ttf: ") + TTF_GetError());
    return nullptr;
  }
  std::shared_ptr<Font> font(new Font(std::move(bytes), name, defaultSize));
  // Opening a face checks that the bytes are a font at all.
  if (font->bytes_.empty() || !font->FaceFor(font->defaultSize_, FontStyle::Normal)) {
    platform_log::Write(LogLevel::Error, "font \"" + name + "\" is not a font file (" +
                                             std::to_string(font->bytes_.size()) + " bytes): " + TTF_GetError() +
                                             "; using an empty font");
    font->faces_.clear();
    font->bytes_.clear();
  }
  return font;
}

std::shared_ptr<Font> Font::FromFile(const std::string& path, int defaultSize) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in && bytes.empty()) platform_log::Write(LogLevel::Error, "font: cannot read \"" + path + "\"");
  return FromBytes(std::move(bytes), path, defaultSize);
}

Font::Face* Font::FaceFor(int size, FontStyle style) const {
  if (bytes_.empty()) return nullptr;
  auto key = std::make_pair(size, static_cast<int>(style));
  auto it = faces_.find(key);
  if (it != faces_.end()) return it->second.get();
  SDL_RWops* rw = SDL_RWFromConstMem(bytes_.data(), static_cast<int>(bytes_.size()));
  TTF_Font* f = rw ? TTF_OpenFontRW(rw, 1, size) : nullptr;
  if (!f) return nullptr;
  TTF_SetFontStyle(f, TtfStyle(style));
  auto face = std::make_unique<Face>();
  face->font = f;
  return faces_.emplace(key, std::move(face)).first->second.get();
}

int Font::ascent(int size) {
  Face* f = FaceFor(size > 0 ? size : defaultSize_, FontStyle::Normal);
  return f ? TTF_FontAscent(f->font) : 0;
}

int Font::lineHeight(int size) {
  Face* f = FaceFor(size > 0 ? size : defaultSize_, FontStyle::Normal);
  return f ? TTF_FontLineSkip(f->font) : 0;
}

bool Font::HasCharacter(char32_t ch) const {
  Face* f = FaceFor(defaultSize_, FontStyle::Normal);
  return f && TTF_GlyphIsProvided32(f->font, static_cast<Uint32>(ch));
}

bool Font::RequestCharactersInTexture(const std::string& text, int size, FontStyle style) {
  if (bytes_.empty()) return false;
  if (size <= 0) size = defaultSize_;
  const int rebuildsBefore = rebuilds_;
  bool all = true, added = false;
  const std::u32string chars = DecodeUtf8(text);
  // A long request of new characters (a page of Chinese text) would grow the
  // atlas again and again, re-packing every glyph each time: make room for
  // all of them at once, from an estimate of a square glyph of that size.
  int64_t newChars = 0;
  for (char32_t ch : chars) newChars += glyphs_.count({ch, size, static_cast<int>(style)}) ? 0 : 1;
  const int64_t cell = static_cast<int64_t>(size + kPadding) * (size + kPadding);
  const int64_t room = newChars * cell;
  const int64_t free = static_cast<int64_t>(packer_.width) * packer_.height -
                       (static_cast<int64_t>(packer_.y) * packer_.width + static_cast<int64_t>(packer_.x) * packer_.shelfHeight);
  if (newChars > 64 && room > free) Grow(room);  // a failed grow leaves the per-glyph growth below to say so
  for (char32_t ch : chars) {
    if (glyphs_.count({ch, size, static_cast<int>(style)})) continue;
    const bool ok = AddGlyph(ch, size, style);
    added = added || ok;
    all = all && ok;
  }
  if (added) texture_->Apply();
  // Users hear of a rebuild once the whole request is in the new texture.
  if (rebuilds_ != rebuildsBefore) textureRebuilt.Invoke(this);
  return all;
}

bool Font::GetCharacterInfo(char32_t ch, CharacterInfo& info, int size, FontStyle style) const {
  auto it = glyphs_.find({ch, size > 0 ? size : defaultSize_, static_cast<int>(style)});
  if (it == glyphs_.end()) return false;
  info = it->second.info;
  return true;
}

bool Font::AddGlyph(char32_t ch, int size, FontStyle style) {
  Face* face = FaceFor(size, style);
  if (!face || !TTF_GlyphIsProvided32(face->font, static_cast<Uint32>(ch))) return false;
  Glyph g;
  g.info.index = ch;
  g.info.size = size;
  g.info.style = style;
  int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
  if (TTF_GlyphMetrics32(face->font, static_cast<Uint32>(ch), &minx, &maxx, &miny, &maxy, &advance) != 0) return false;
  g.info.minX = minx;
  g.info.maxX = maxx;
  g.info.minY = miny;
  g.info.maxY = maxy;
  g.info.advance = advance;
  if (maxx > minx && maxy > miny) {
    g.w = maxx - minx;
    g.h = maxy - miny;
    if (!Rasterise(face, ch, g)) return false;
  }
  const Key key{ch, size, static_cast<int>(style)};
  if (g.w > 0 && !packer_.Place(g)) {
    Glyph& pending = glyphs_.emplace(key, g).first->second;
    if (!Grow(0, &pending)) {
      glyphs_.erase(key);
      platform_log::Write(LogLevel::Error, "font \"" + name_ + "\": the glyph atlas is full at " +
                                               std::to_string(kMaxAtlas) + " pixels; character U+" +
                                               std::to_string(static_cast<uint32_t>(ch)) + " is left out");
      return false;
    }
    // The re-packed atlas has a place for it but not yet its pixels.
    texture_->SetPixels(pending.x, pending.y, pending.w, pending.h, block_.data());
    return true;
  }
  if (g.w > 0) texture_->SetPixels(g.x, g.y, g.w, g.h, block_.data());
  UpdateUv(g);
  glyphs_.emplace(key, g);
  return true;
}

bool Font::Rasterise(Face* face, char32_t ch, const Glyph& g) {
  SDL_Surface* rendered = TTF_RenderGlyph32_Blended(face->font, static_cast<Uint32>(ch), SDL_Color{255, 255, 255, 255});
  if (!rendered) return false;
  // Blended glyphs come as 32-bit pixels with alpha; anything else is
  // converted first (reading the alpha in place saves a copy per glyph).
  SDL_Surface* pixels = rendered;
  if (rendered->format->BytesPerPixel != 4 || rendered->format->Amask == 0) {
    pixels = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(rendered);
    if (!pixels) return false;
  }
  const Uint8 alphaShift = pixels->format->Ashift;
  // SDL_ttf puts the pen at x = max(0, -minX) and the baseline at the ascent.
  const int penX = g.info.minX < 0 ? -g.info.minX : 0, baseline = TTF_FontAscent(face->font);
  // Coverage straight into white texels, bottom row first as the texture
  // keeps them; what lies outside the surface stays clear.
  block_.assign(static_cast<size_t>(g.w) * static_cast<size_t>(g.h), Rgba32{255, 255, 255, 0});
  SDL_LockSurface(pixels);
  // Columns of the glyph box that lie inside the surface.
  const int left = penX + g.info.minX;
  const int x0 = std::max(0, -left), x1 = std::min(g.w, pixels->w - left);
  for (int y = 0; y < g.h; ++y) {
    const int sy = baseline - g.info.maxY + y;
    if (sy < 0 || sy >= pixels->h) continue;
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const uint8_t*>(pixels->pixels) +
                                                      static_cast<ptrdiff_t>(sy) * pixels->pitch) + left;
    Rgba32* out = block_.data() + static_cast<size_t>(g.h - 1 - y) * static_cast<size_t>(g.w);
    for (int x = x0; x < x1; ++x) out[x].a = static_cast<uint8_t>(row[x] >> alphaShift);
  }
  SDL_UnlockSurface(pixels);
  SDL_FreeSurface(pixels);
  return true;
}

bool Font::Packer::Place(Glyph& g) {
  if (x + g.w > width) {
    y += shelfHeight + kPadding;
    x = 0;
    shelfHeight = 0;
  }
  if (g.w > width || y + g.h > height) return false;
  g.x = x;
  g.y = y;
  x += g.w + kPadding;
  shelfHeight = std::max(shelfHeight, g.h);
  return true;
}

void Font::UpdateUv(Glyph& g) {
  const float W = static_cast<float>(texture_->width()), H = static_cast<float>(texture_->height());
  if (g.w == 0) {
    g.info.uvBottomLeft = g.info.uvBottomRight = g.info.uvTopLeft = g.info.uvTopRight = {0, 0};
    return;
  }
  const float u0 = g.x / W, u1 = (g.x + g.w) / W, v0 = g.y / H, v1 = (g.y + g.h) / H;
  g.info.uvBottomLeft = {u0, v0};
  g.info.uvBottomRight = {u1, v0};
  g.info.uvTopLeft = {u0, v1};
  g.info.uvTopRight = {u1, v1};
}

bool Font::Grow(int64_t room, const Glyph* pending) {
  // Tallest first packs shelves tightly; the size doubles until everything
  // fits. Nothing changes when even the largest atlas is too small.
  std::vector<Glyph*> order;
  for (auto& [key, g] : glyphs_)
    if (g.w > 0) order.push_back(&g);
  std::stable_sort(order.begin(), order.end(), [](const Glyph* a, const Glyph* b) { return a->h > b->h; });
  std::vector<std::pair<int, int>> before;
  for (Glyph* g : order) before.emplace_back(g->x, g->y);
  int w = texture_->width(), h = texture_->height();
  Packer trial;
  while (true) {
    if (w <= h) w *= 2;
    else h *= 2;
    if (w > kMaxAtlas || h > kMaxAtlas) {
      for (size_t i = 0; i < order.size(); ++i) std::tie(order[i]->x, order[i]->y) = before[i];
      return false;
    }
    trial = Packer{w, h};
    bool fits = true;
    for (Glyph* g : order)
      if (!(fits = trial.Place(*g))) break;
    const int64_t used = static_cast<int64_t>(trial.y) * w + static_cast<int64_t>(trial.x) * trial.shelfHeight;
    if (fits && static_cast<int64_t>(w) * h - used >= room) break;
  }
  packer_ = trial;
  // Every glyph moves from its old place to its new one, row by row; only
  // the glyph being added has no pixels yet.
  const std::vector<Rgba32> old = texture_->GetPixels();
  const int oldWidth = texture_->width();
  texture_->Reinitialize(w, h);
  for (size_t i = 0; i < order.size(); ++i) {
    const Glyph& g = *order[i];
    if (&g == pending) continue;
    const auto [oldX, oldY] = before[i];
    for (int row = 0; row < g.h; ++row)
      texture_->SetPixels(g.x, g.y + row, g.w, 1, old.data() + static_cast<ptrdiff_t>(oldY + row) * oldWidth + oldX);
  }
  for (auto& [key, g] : glyphs_) UpdateUv(g);
  ++rebuilds_;
  return true;
}

}  // namespace engine
