// Overhead HUD per frame, on the demo's art and templates, 1,280 x 720:
//  - 1,000 moving titles of three lines (a bar, a name with two icons, a
//    guild): the HUD's CPU work of a frame (tracking, sorting, mesh fill,
//    recording; no rasterisation), against writing the same vertices with a
//    plain loop into preallocated arrays;
//  - the same titles standing still, against the moving case;
//  - draw calls of 1,000 titles over two atlases, against the meshes in use;
//  - heap allocations of steady frames.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "assets/asset.h"
#include "assets/assets.h"
#include "atlas/atlas_asset_types.h"
#include "bcpack/atlas_pack.h"
#include "engine/node.h"
#include "engine/player.h"
#include "engine/render/camera.h"
#include "engine/render/command_buffer.h"
#include "hud/hud_mesh.h"
#include "hud/hud_system.h"
#include "hud/hud_title_render.h"
#include "support/alloc_counter.h"
#include "support/bench_report.h"

namespace {

namespace fs = std::filesystem;
using Render = HUDTitleInfo::HUDTitleRender;

constexpr int kTitles = 1000;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A player whose asset system serves the demo's packed HUD art and templates,
// with 1,000 titled characters on a 40 x 25 grid in front of the camera.
struct Stage {
  fs::path atlasDir = fs::temp_directory_path() / ("bc-hud-bench-" + std::to_string(::getpid()));
  std::unique_ptr<engine::Player> player;
  std::vector<engine::Node*> characters;

  Stage() {
    std::string error;
    bcpack::AtlasPackResult packed;
    if (!bcpack::PackAtlases(fs::path(BC_SOURCE_DIR) / "demo/content/HudAtlas", atlasDir, &packed, &error))
      std::fprintf(stderr, "bench_hud: %s\n", error.c_str());
    engine::PlayerOptions o;
    o.headless = true;
    o.folders.persistent = (fs::temp_directory_path() / "bc-hud-bench").string();
    player = std::make_unique<engine::Player>(o);
    atlas_assets::RegisterLoaders();
    vesk::Assets::runtimeMode = false;
    vesk::Assets::loadDelegate = [this](const std::string& path, const std::string& type) -> std::shared_ptr<vesk::Asset> {
      const std::string atlas = "Assets/ArtAssets/HudAssets/Texture/Atlas/", prefabs = "Assets/Prefabs/";
      fs::path file;
      if (path.rfind(atlas, 0) == 0) file = atlasDir / path.substr(atlas.size());
      else if (path.rfind(prefabs, 0) == 0) file = fs::path(BC_SOURCE_DIR) / "demo/content/Prefabs" / path.substr(prefabs.size());
      if (file.empty() || !fs::exists(file)) return nullptr;
      return vesk::AssetLoaders::Make(path, type, ReadText(file));
    };
    vesk::Assets::Initialize();
    engine::Node* eye = engine::Node::Create("Main Camera");
    eye->SetTag("MainCamera");
    eye->SetPosition({0, 12, -30});
    eye->SetRotation(engine::Quat::Euler(20, 0, 0));
    eye->AddComponent<engine::Camera>();
    HUDSystem::Init("Assets/Prefabs/HudSetting.prefab", "Assets/Prefabs/HudFont.prefab");
    HudTitleAttribute plain, left, right;
    left.AlignType = HUDAlignType::align_left;
    right.AlignType = HUDAlignType::align_right;
    plain.Style = HudTitleAttribute::Effect::Shadow;
    for (int i = 0; i < kTitles; ++i) {
      engine::Node* n = engine::Node::Create("c" + std::to_string(i));
      n->SetPosition({static_cast<float>(i % 40) - 20, 0, static_cast<float>(i / 40) * 1.5f});
      const int32_t id = HUDSystem::CreateTitle(n, 0);
      HUDSystem::PushProgressBarIntoTitle(id, 84, 12, "bar_bg", 80, 8, "bar_red", plain, true);
      HUDSystem::PushIconIntoTitle(id, "icon_star", left, false);
      HUDSystem::PushIconIntoTitle(id, "flag_team", right, false);
      HUDSystem::PushTextIntoTitle(id, "Walker " + std::to_string(i), plain, true);
      HUDSystem::PushTextIntoTitle(id, "<荆棘之冠>", plain, true);
      characters.push_back(n);
    }
    player->Step(2);
  }
  ~Stage() {
    std::error_code ec;
    fs::remove_all(atlasDir, ec);
  }

  void Move(int frame) {
    const float dx = (frame % 2 == 0) ? 0.01f : -0.01f;
    for (engine::Node* n : characters) {
      engine::Vec3 p = n->position();
      p.x += dx;
      n->SetPosition(p);
    }
  }
  // One frame of the HUD's own work.
  static void HudFrame() { Render::Instance().UpdateLogic(1.0f / 60); }

  int QuadsInMeshes() const {
    int quads = 0;
    for (const HUDTitleInfo::HUDTitleBatcher* b : {&Render::Instance().m_StaticBatcher, &Render::Instance().m_DynamicBatcher})
      for (int32_t i = 0; i < b->m_MeshRender.m_ValidList.size; ++i) quads += b->m_MeshRender.m_ValidList[i]->SpriteNumb();
    return quads;
  }
  static int MeshesInUse() {
    int meshes = 0;
    for (const HUDTitleInfo::HUDTitleBatcher* b : {&Render::Instance().m_StaticBatcher, &Render::Instance().m_DynamicBatcher})
      meshes += b->m_MeshRender.m_ValidList.size;
    return meshes;
  }
  static size_t Draws() {
    const auto& buffer = Render::Instance().commandBuffer();
    return buffer ? buffer->sizeInCommands() : 0;
  }
};

Stage& TheStage() {
  static Stage* stage = new Stage();  // kept to the end of the process, like the HUD itself
  return *stage;
}

void BM_MovingTitles(benchmark::State& state) {
  Stage& s = TheStage();
  int frame = 0;
  for (auto _ : state) {
    s.Move(frame++);
    Stage::HudFrame();
  }
}
BENCHMARK(BM_MovingTitles)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The same number of vertices as the moving titles' meshes, written with a
// plain loop into preallocated arrays: positions, offsets, uvs and colours.
void BM_PlainVertexLoop(benchmark::State& state) {
  const int vertices = TheStage().QuadsInMeshes() * 4;
  std::vector<engine::Vec3> pos(static_cast<size_t>(vertices));
  std::vector<engine::Vec2> offset(static_cast<size_t>(vertices)), uv(static_cast<size_t>(vertices));
  std::vector<engine::Rgba32> colour(static_cast<size_t>(vertices));
  float t = 0;
  for (auto _ : state) {
    t += 0.01f;
    for (int v = 0; v < vertices; ++v) {
      const size_t i = static_cast<size_t>(v);
      pos[i] = {t, static_cast<float>(v), 1};
      offset[i] = {static_cast<float>(v & 63) * 0.8f, t};
      uv[i] = {0.5f, 0.25f};
      colour[i] = {255, 255, 255, 255};
    }
    benchmark::DoNotOptimize(pos.data());
    benchmark::DoNotOptimize(offset.data());
    benchmark::DoNotOptimize(uv.data());
    benchmark::DoNotOptimize(colour.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PlainVertexLoop)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_StillTitles(benchmark::State& state) {
  Stage& s = TheStage();
  // Standing still past two switch checks puts every title in the static batch.
  s.player->Step(60 * 5);
  for (auto _ : state) Stage::HudFrame();
}
BENCHMARK(BM_StillTitles)->Unit(benchmark::kMillisecond)->MinTime(1.0);

long long MovingFrameAllocations(int frames) {
  Stage& s = TheStage();
  for (int f = 0; f < 20; ++f) {
    s.Move(f);
    Stage::HudFrame();
  }
  bench_support::g_allocations = 0;
  bench_support::g_counting = true;
  for (int f = 0; f < frames; ++f) {
    s.Move(f);
    Stage::HudFrame();
  }
  bench_support::g_counting = false;
  return bench_support::g_allocations.load();
}

}  // namespace

int main(int argc, char** argv) {
  bench_support::TimeCollector times = bench_support::RunAll(argc, argv);
  const double moving = times.Ns("BM_MovingTitles/min_time:1.000");
  const double plain = times.Ns("BM_PlainVertexLoop/min_time:1.000");
  const double still = times.Ns("BM_StillTitles/min_time:1.000");
  std::printf("1000 titles: %d quads in meshes; moving %.3f ms, plain vertex loop %.3f ms, still %.4f ms per frame\n",
              TheStage().QuadsInMeshes(), moving, plain, still);
  bench_support::PrintFigure("hud_1000_moving_titles_vs_plain_vertex_loop", plain > 0 ? moving / plain : 0, "<=4");
  bench_support::PrintFigure("hud_1000_still_titles_vs_moving", moving > 0 ? still / moving : 0, "<=0.1");
  const size_t draws = Stage::Draws();
  const int meshes = Stage::MeshesInUse();
  std::printf("1000 titles over two atlases: %zu draw calls, %d meshes in use (atlas meshes and a font mesh per batch)\n",
              draws, meshes);
  bench_support::PrintFigure("hud_draw_calls_per_mesh_in_use", meshes > 0 ? static_cast<double>(draws) / meshes : 0, "<=1");
  const long long allocs = MovingFrameAllocations(100);
  std::printf("1000 moving titles: %lld allocations in 100 HUD frames\n", allocs);
  bench_support::PrintFigure("hud_frame_allocations_1000_titles", static_cast<double>(allocs) / 100, "<=0 limit=budget");
  benchmark::Shutdown();
  return 0;
}
