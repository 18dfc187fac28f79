// Rendering benchmarks.
//  - HUD quads: 100,000 quads (400,000 vertices) through the "Unlit/HUDSprite"
//    vertex program, projection and SDL_RenderGeometry, headless, against
//    SDL_RenderGeometry of the same screen vertices built beforehand.
//  - Glyphs: 3,000 distinct CJK characters requested into a font atlas,
//    against rasterising the same glyphs with SDL_ttf alone.
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/fonts/font.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/projection.h"
#include "engine/render/render_device.h"
#include "engine/render/texture.h"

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

void BM_HudSpritePath(benchmark::State& state) {
  HudScene& s = Scene();
  for (auto _ : state) {
    s.device->DrawMesh(*s.mesh, Matrix4x4::Identity(), *s.material, s.projection);
    s.device->Flush();
  }
  state.SetItemsProcessed(state.iterations() * kQuads);
}

void BM_RawRenderGeometry(benchmark::State& state) {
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

int g_growths = 0;

void BM_FontAtlasRequests(benchmark::State& state) {
  const std::string text = CjkText(3000);
  for (auto _ : state) {
    state.PauseTiming();
    auto font = Font::FromFile(kCjkFont, 24);
    state.ResumeTiming();
    font->RequestCharactersInTexture(text, 24);
    benchmark::DoNotOptimize(font->texture()->version());
    g_growths = font->atlasRebuildCount();
  }
  state.counters["atlas_growths"] = g_growths;
}

void BM_RawTtfGlyphs(benchmark::State& state) {
  // From memory, as Font opens its faces, so both read the font the same way.
  std::FILE* f = std::fopen(kCjkFont, "rb");
  std::vector<uint8_t> bytes;
  for (int c; f && (c = std::fgetc(f)) != EOF;) bytes.push_back(static_cast<uint8_t>(c));
  if (f) std::fclose(f);
  TTF_Init();
  TTF_Font* font = TTF_OpenFontRW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1, 24);
  for (auto _ : state) {
    for (char32_t c = 0x4E00; c < 0x4E00 + 3000; ++c) {
      int minx, maxx, miny, maxy, adv;
      TTF_GlyphMetrics32(font, c, &minx, &maxx, &miny, &maxy, &adv);
      SDL_Surface* s = TTF_RenderGlyph32_Blended(font, c, SDL_Color{255, 255, 255, 255});
      SDL_FreeSurface(s);
    }
  }
  TTF_CloseFont(font);
  TTF_Quit();
}

BENCHMARK(BM_HudSpritePath)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_RawRenderGeometry)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_FontAtlasRequests)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RawTtfGlyphs)->Unit(benchmark::kMillisecond)->Iterations(3);

// Plain console output (no colour codes), so the BENCH lines start their lines.
class Collector : public benchmark::ConsoleReporter {
 public:
  Collector() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) seconds[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> seconds;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  auto ratio = [&](const char* ours, const char* baseline) {
    double a = collector.seconds[ours], b = collector.seconds[baseline];
    return a > 0 ? b / a : 0.0;
  };
  std::printf("BENCH render_hud_quads ratio=%.3f target=0.5\n", ratio("BM_HudSpritePath/min_time:1.000", "BM_RawRenderGeometry/min_time:1.000"));
  std::printf("BENCH render_font_atlas_3000_cjk ratio=%.3f target=0.5\n",
              ratio("BM_FontAtlasRequests/iterations:3", "BM_RawTtfGlyphs/iterations:3"));
  std::printf("font atlas: %d growths for 3000 CJK glyphs at 24 px, %.1f ms per request batch\n", g_growths,
              collector.seconds["BM_FontAtlasRequests/iterations:3"]);
  benchmark::Shutdown();
  return 0;
}
