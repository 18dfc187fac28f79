// Rendering benchmarks.
//  - HUD quads: 100,000 quads (400,000 vertices) through what we control:
//    the "Unlit/HUDSprite" vertex program and the projection to screen
//    vertices, against a plain loop writing the same screen vertices. SDL's
//    software rasteriser drawing them is reported apart: it is not ours.
//  - Glyphs: 3,000 distinct CJK characters requested into a font atlas,
//    against rasterising the same glyphs with SDL_ttf alone.
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "engine/fonts/font.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/projection.h"
#include "engine/render/render_device.h"
#include "engine/render/texture.h"
#include "support/bench_report.h"

using namespace engine;

namespace {

constexpr int kQuads = 100000;
constexpr const char* kCjkFont = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

struct HudScene {
  std::unique_ptr<RenderDevice> device = RenderDevice::CreateSoftware(1280, 720);
  std::shared_ptr<Mesh> mesh = std::make_shared<Mesh>();
  std::shared_ptr<Material> material = std::make_shared<Material>("Unlit/HUDSprite");
  Projection projection;
  std::vector<ScreenVertex> screen;
  std::vector<int> indices;

  HudScene() {
    std::vector<Rgba32> px(64 * 64, Rgba32{255, 255, 255, 255});
    material->SetMainTexture(Texture2D::FromPixels(64, 64, std::move(px)));
    projection.worldToView = Matrix4x4::TRS({0, 0, 10}, Quat::Identity(), {1, 1, 1});
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> x(-9, 9), y(-5, 5), z(0, 20);
    for (int q = 0; q < kQuads; ++q) {
      const Vec3 anchor{x(rng), y(rng), z(rng)};
      const Vec2 corners[4] = {{8, 0}, {8, 8}, {0, 8}, {0, 0}};
      for (const Vec2& c : corners) {
        mesh->vertices.push_back(anchor);
        mesh->uv2.push_back(c);
        mesh->uv.push_back({c.x / 8, c.y / 8});
        mesh->colors.push_back({255, 255, 255, 255});
      }
      for (int i : {0, 1, 2, 2, 3, 0}) mesh->triangles.push_back(4 * q + i);
    }
    // The same screen vertices, once, for the baseline.
    std::vector<ShadedVertex> shaded;
    material->shader()->program(ShaderInput{*mesh, Matrix4x4::Identity(), *material, projection}, shaded);
    ProjectTriangles(shaded, mesh->triangles.data(), mesh->triangles.size(), projection, false, screen, indices, nullptr);
  }
};

HudScene& Scene() {
  static HudScene scene;
  return scene;
}

// Our vertex path, as RenderDevice::DrawMesh runs it before handing the
// vertices to SDL.
void VertexPath(const HudScene& s, std::vector<ShadedVertex>& shaded, std::vector<ScreenVertex>& screen,
                std::vector<int>& indices) {
  s.material->shader()->program(ShaderInput{*s.mesh, Matrix4x4::Identity(), *s.material, s.projection}, shaded);
  ProjectTriangles(shaded, s.mesh->triangles.data(), s.mesh->triangles.size(), s.projection, false, screen, indices,
                   nullptr);
}

// The same screen vertices and indices written by a plain loop: each vertex
// placed in view space, projected, displaced by its pixel offset.
void PlainLoop(const HudScene& s, std::vector<ScreenVertex>& screen, std::vector<int>& indices) {
  const Mesh& m = *s.mesh;
  const Projection& p = s.projection;
  const size_t n = m.vertices.size();
  screen.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const Vec3 v = p.worldToView.MultiplyPoint3x4(m.vertices[i]);
    const Vec3 sp = p.ViewToScreen(v);
    screen[i] = {sp.x + m.uv2[i].x, p.height - (sp.y + m.uv2[i].y), m.colors[i], m.uv[i].x, m.uv[i].y};
  }
  indices.assign(m.triangles.begin(), m.triangles.end());
}

// Both write 10 MB a pass, so memory traffic from other work on the machine
// moves them a lot: they run in turns (the load falls on both alike), with
// warmed buffers, and the figure is the median ratio of the repetitions.
std::vector<double> g_vertexRatios;
void BM_HudVertexPathVsPlainLoop(benchmark::State& state) {
  HudScene& s = Scene();
  std::vector<ShadedVertex> shaded;
  std::vector<ScreenVertex> ours, plain;
  std::vector<int> oursIndices, plainIndices;
  VertexPath(s, shaded, ours, oursIndices);
  PlainLoop(s, plain, plainIndices);
  bench_support::TimeInTurns(
      state, g_vertexRatios,
      [&] {
        VertexPath(s, shaded, ours, oursIndices);
        benchmark::DoNotOptimize(ours.data());
        return true;
      },
      [&] {
        PlainLoop(s, plain, plainIndices);
        benchmark::DoNotOptimize(plain.data());
        return true;
      });
  state.SetItemsProcessed(state.iterations() * kQuads);
}

// Both must give the same vertices, or the comparison means nothing.
bool VertexPathsAgree() {
  HudScene& s = Scene();
  std::vector<ScreenVertex> screen;
  std::vector<int> indices;
  PlainLoop(s, screen, indices);
  if (screen.size() != s.screen.size() || indices != s.indices) return false;
  for (size_t i = 0; i < screen.size(); ++i)
    if (std::fabs(screen[i].x - s.screen[i].x) > 1e-3f || std::fabs(screen[i].y - s.screen[i].y) > 1e-3f) return false;
  return true;
}

// SDL's software rasteriser on the same vertices: reported, not judged.
void BM_SdlRasteriser(benchmark::State& state) {
  HudScene& s = Scene();
  std::shared_ptr<Texture2D> texture = s.material->mainTexture();
  for (auto _ : state) {
    s.device->DrawGeometry(texture.get(), s.screen.data(), static_cast<int>(s.screen.size()), s.indices.data(),
                           static_cast<int>(s.indices.size()));
    s.device->Flush();
  }
  state.SetItemsProcessed(state.iterations() * kQuads);
}

std::string CjkText(int count) {
  std::string text;
  for (char32_t c = 0x4E00; c < 0x4E00 + static_cast<char32_t>(count); ++c) {
    text += static_cast<char>(0xE0 | (c >> 12));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  }
  return text;
}

// Both sides of the glyph figure, made afresh before every turn: our font
// with an empty atlas, as a label's font is before its first text, and
// SDL_ttf's own face, so neither finds glyphs cached by an earlier turn. Both
// open their face from the same bytes in memory before the timing starts
// (a font opens its face at its size when it is made).
class GlyphSides {
 public:
  GlyphSides() {
    std::FILE* f = std::fopen(kCjkFont, "rb");
    if (f) {
      std::fseek(f, 0, SEEK_END);
      bytes_.resize(static_cast<size_t>(std::max(0L, std::ftell(f))));
      std::fseek(f, 0, SEEK_SET);
      if (std::fread(bytes_.data(), 1, bytes_.size(), f) != bytes_.size()) bytes_.clear();
      std::fclose(f);
    }
    TTF_Init();  // held for the raw face; every font holds its own
  }
  ~GlyphSides() {
    if (raw_) TTF_CloseFont(raw_);
    TTF_Quit();
  }
  GlyphSides(const GlyphSides&) = delete;
  GlyphSides& operator=(const GlyphSides&) = delete;

  bool Reset() {
    font_.reset();
    if (raw_) TTF_CloseFont(raw_);
    raw_ = nullptr;
    if (bytes_.empty()) return false;
    font_ = Font::FromBytes(bytes_, kCjkFont, kGlyphSize);
    raw_ = TTF_OpenFontRW(SDL_RWFromConstMem(bytes_.data(), static_cast<int>(bytes_.size())), 1, kGlyphSize);
    return font_ && font_->valid() && raw_;
  }
  // What a label's first text costs: its characters requested into the atlas.
  bool Ours(const std::string& text) {
    const bool ok = font_->RequestCharactersInTexture(text, kGlyphSize);
    benchmark::DoNotOptimize(font_->texture()->version());
    growths_ = font_->atlasRebuildCount();
    return ok;
  }
  // SDL_ttf's metrics and blended rendering of the same glyphs, nothing kept.
  bool Raw(char32_t first, int count) {
    for (char32_t c = first; c < first + static_cast<char32_t>(count); ++c) {
      int minx, maxx, miny, maxy, adv;
      TTF_GlyphMetrics32(raw_, c, &minx, &maxx, &miny, &maxy, &adv);
      SDL_Surface* s = TTF_RenderGlyph32_Blended(raw_, c, SDL_Color{255, 255, 255, 255});
      if (!s) return false;
      SDL_FreeSurface(s);
    }
    return true;
  }
  int growths() const { return growths_; }

  static constexpr int kGlyphSize = 24;

 private:
  std::vector<uint8_t> bytes_;
  std::shared_ptr<Font> font_;
  TTF_Font* raw_ = nullptr;
  int growths_ = 0;
};

// Both rasterise the same glyphs with the same library, so load from other
// work falls on both alike only when they run in turns; the figure is the
// median ratio of the repetitions.
constexpr int kCjkGlyphs = 3000;
std::vector<double> g_glyphRatios;
int g_growths = 0;

void BM_FontAtlasVsRawTtf(benchmark::State& state) {
  GlyphSides sides;
  const std::string text = CjkText(kCjkGlyphs);
  bench_support::TimeInTurns(
      state, g_glyphRatios, [&] { return sides.Ours(text); }, [&] { return sides.Raw(0x4E00, kCjkGlyphs); },
      [&] { return sides.Reset(); });
  g_growths = sides.growths();
}

BENCHMARK(BM_HudVertexPathVsPlainLoop)->Unit(benchmark::kMillisecond)->Iterations(40)->Repetitions(7);
BENCHMARK(BM_SdlRasteriser)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FontAtlasVsRawTtf)->Unit(benchmark::kMillisecond)->Iterations(4)->Repetitions(7);

}  // namespace

int main(int argc, char** argv) {
  auto times = bench_support::RunAll(argc, argv);
  double vertices = bench_support::Median(g_vertexRatios);
  if (!VertexPathsAgree()) {
    std::printf("the plain loop and the vertex path made different vertices\n");
    vertices = 0;
  }
  bench_support::PrintFigure("render_hud_vertex_path_vs_plain_loop", vertices, "<=1.5");
  bench_support::PrintFigure("render_font_atlas_3000_cjk_vs_sdl_ttf", bench_support::Median(g_glyphRatios), "<=1.15");
  bench_support::PrintInfo("render_sdl_rasteriser_100000_quads", times.Ns("BM_SdlRasteriser") / 1e6,
                           "ms per frame of SDL's software renderer drawing the same vertices (not ours)");
  bench_support::PrintInfo("render_font_atlas_growths", g_growths, "atlas growths for 3000 CJK glyphs at 24 px");
  benchmark::Shutdown();
  return 0;
}
