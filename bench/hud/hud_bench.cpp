// Overhead HUD per frame, on the demo's art and templates, 1,280 x 720:
//  - 1,000 moving titles of three lines (a bar, a name with two icons, a
//    guild): the HUD's CPU work of a frame (tracking, sorting, mesh fill,
//    recording; no rasterisation), against writing the same vertices with a
//    plain loop into preallocated arrays;
//  - the same titles standing still, against the moving case;
//  - draw calls of 1,000 titles over two atlases, against the meshes in use;
//  - heap allocations of steady frames;
//  - the same titles with 200 floating numbers living over them (a steady
//    stream: as numbers end, new ones start): both renderers' work of a
//    frame against the plain loop writing the vertices of both, and the
//    allocations of the numbers' frames once their pools are warm.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <functional>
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
#include "hud/hud_number_render.h"
#include "hud/hud_system.h"
#include "hud/hud_title_render.h"
#include "support/alloc_counter.h"
#include "support/bench_report.h"

namespace {

namespace fs = std::filesystem;
using Render = HUDTitleInfo::HUDTitleRender;

constexpr int kTitles = 1000;
constexpr int kNumbers = 200;
constexpr float kFrame = 1.0f / 60;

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
  int nextNumber = 0;
  static constexpr int32_t kHurtType = static_cast<int32_t>(HUDNumberRenderType::HUD_SHOW_HP_HURT);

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

  // One frame of the numbers' own work: the stream is topped up to
  // kNumbers, at most three a frame so that their ages spread over a
  // lifetime and about as many start as end in a frame.
  void NumbersFrame() {
    HUDNumberRender& numbers = HUDNumberRender::Instance();
    for (int added = 0; added < 3 && numbers.liveCount() < kNumbers; ++added) {
      engine::Node* n = characters[static_cast<size_t>(nextNumber++ % kNumbers)];
      HUDSystem::AddHudNumber(n, kHurtType, true, -(100 + nextNumber % 900), false, false, true);
    }
    numbers.UpdateLogic(kFrame);
  }
  // The simulated clock a frame on: the numbers follow their curves.
  void Tick() { player->time().time += kFrame; }
  // Fills the stream to kNumbers live numbers of spread ages.
  void StartNumbers() {
    for (int f = 0; f < 120; ++f) {
      Tick();
      Move(f);
      HudFrame();
      NumbersFrame();
    }
  }

  static int QuadsIn(const HUDRender& render) {
    int quads = 0;
    for (int32_t i = 0; i < render.m_ValidList.size; ++i) quads += render.m_ValidList[i]->SpriteNumb();
    return quads;
  }
  static int QuadsInMeshes() {
    return QuadsIn(Render::Instance().m_StaticBatcher.m_MeshRender) + QuadsIn(Render::Instance().m_DynamicBatcher.m_MeshRender);
  }
  static int NumberQuads() { return QuadsIn(HUDNumberRender::Instance().m_MeshRender); }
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

// The HUD's work of a frame in which every character moved (the characters
// move untimed in between, as they are the scene's work), the best of three
// repetitions like the figures with numbers below.
void BM_MovingTitles(benchmark::State& state) {
  Stage& s = TheStage();
  int frame = 0;
  for (auto _ : state) {
    state.PauseTiming();
    s.Move(frame++);
    state.ResumeTiming();
    Stage::HudFrame();
  }
}
BENCHMARK(BM_MovingTitles)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(3);

// Writes `vertices` vertices with a plain loop into preallocated arrays:
// positions, offsets, uvs and colours.
class PlainVertices {
 public:
  explicit PlainVertices(int vertices)
      : pos_(static_cast<size_t>(vertices)), offset_(pos_.size()), uv_(pos_.size()), colour_(pos_.size()) {}
  void Write() {
    t_ += 0.01f;
    for (size_t i = 0; i < pos_.size(); ++i) {
      pos_[i] = {t_, static_cast<float>(i), 1};
      offset_[i] = {static_cast<float>(i & 63) * 0.8f, t_};
      uv_[i] = {0.5f, 0.25f};
      colour_[i] = {255, 255, 255, 255};
    }
    benchmark::DoNotOptimize(pos_.data());
    benchmark::DoNotOptimize(offset_.data());
    benchmark::DoNotOptimize(uv_.data());
    benchmark::DoNotOptimize(colour_.data());
    benchmark::ClobberMemory();
  }

 private:
  std::vector<engine::Vec3> pos_;
  std::vector<engine::Vec2> offset_, uv_;
  std::vector<engine::Rgba32> colour_;
  float t_ = 0;
};

// As many vertices as the moving titles' meshes hold.
void BM_PlainVertexLoop(benchmark::State& state) {
  PlainVertices plain(Stage::QuadsInMeshes() * 4);
  for (auto _ : state) plain.Write();
}
BENCHMARK(BM_PlainVertexLoop)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(3);

// Moving titles with 200 numbers over them: both renderers' work of a
// frame (the clock and the characters move untimed in between), and the
// plain loop writing the vertices of both. Each is the best of three
// repetitions, the one least disturbed by other work on the machine.
int g_liveNumbers = 0, g_numberQuads = 0;

void BM_TitlesAndNumbers(benchmark::State& state) {
  Stage& s = TheStage();
  s.StartNumbers();
  g_liveNumbers = HUDNumberRender::Instance().liveCount();
  g_numberQuads = Stage::NumberQuads();
  int frame = 0;
  for (auto _ : state) {
    state.PauseTiming();
    s.Tick();
    s.Move(frame++);
    state.ResumeTiming();
    Stage::HudFrame();
    s.NumbersFrame();
  }
}
BENCHMARK(BM_TitlesAndNumbers)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(3);

void BM_PlainVertexLoopWithNumbers(benchmark::State& state) {
  PlainVertices plain((Stage::QuadsInMeshes() + g_numberQuads) * 4);
  for (auto _ : state) plain.Write();
}
BENCHMARK(BM_PlainVertexLoopWithNumbers)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(3);

// The titles standing still (every one in the static batch) against moving
// (every one in the dynamic batch, as in the moving figure). The HUD moves a
// title between the batches only at its switch check, at most every 2 s of
// the clock, by whether the title moved in the last second; so the clock
// jumps to the next check, untimed, and the two states alternate in blocks
// of frames tens of milliseconds apart. Each block is the median of its
// frames' times (a frame delayed by other work on the machine does not move
// it), and the figure is the median of the blocks' ratios.
std::vector<double> g_stillOverMoving;
int g_switchFrame = 0;

double MedianFrameNs(int frames, const std::function<void()>& between) {
  using Clock = std::chrono::steady_clock;
  std::vector<double> ns;
  for (int f = 0; f < frames; ++f) {
    between();
    const auto t0 = Clock::now();
    Stage::HudFrame();
    ns.push_back(std::chrono::duration<double, std::nano>(Clock::now() - t0).count());
  }
  return bench_support::Median(ns);
}

// A check with every title having moved just before it: all go to the dynamic batch.
void SwitchToDynamic(Stage& s) {
  s.player->time().time += 2.5f;  // a check with nothing moved, which restarts the interval
  Stage::HudFrame();
  s.player->time().time += 1.5f;
  s.Move(g_switchFrame++);
  Stage::HudFrame();
  s.player->time().time += 0.6f;  // past the interval, within a second of the move
  s.Move(g_switchFrame++);
  Stage::HudFrame();
}

// A check long after the last move: all go to the static batch.
void SwitchToStatic(Stage& s) {
  s.player->time().time += 2.5f;
  Stage::HudFrame();
  Stage::HudFrame();
}

void BM_StillTitlesVsMoving(benchmark::State& state) {
  Stage& s = TheStage();
  for (auto _ : state) {
    state.PauseTiming();
    SwitchToDynamic(s);
    const double moving = MedianFrameNs(40, [&] { s.Move(g_switchFrame++); });
    SwitchToStatic(s);
    const double still = MedianFrameNs(200, [] {});
    g_stillOverMoving.push_back(still / moving);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StillTitlesVsMoving)->Unit(benchmark::kMillisecond)->Iterations(31);

// Allocations of the numbers' frames (the stream topped up, the renderer
// updated), with the pools warm from the benchmark before.
long long NumberFrameAllocations(int frames) {
  Stage& s = TheStage();
  s.StartNumbers();
  long long allocations = 0;
  for (int f = 0; f < frames; ++f) {
    s.Tick();
    s.Move(f);
    Stage::HudFrame();
    bench_support::g_allocations = 0;
    bench_support::g_counting = true;
    s.NumbersFrame();
    bench_support::g_counting = false;
    allocations += bench_support::g_allocations.load();
  }
  return allocations;
}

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
  const double moving = times.Ns("BM_MovingTitles");
  const double plain = times.Ns("BM_PlainVertexLoop");
  std::printf("1000 titles: %d quads in meshes; moving %.3f ms, plain vertex loop %.3f ms per frame\n",
              TheStage().QuadsInMeshes(), moving / 1e6, plain / 1e6);
  bench_support::PrintFigure("hud_1000_moving_titles_vs_plain_vertex_loop", plain > 0 ? moving / plain : 0, "<=4");
  bench_support::PrintFigure("hud_1000_still_titles_vs_moving", bench_support::Median(g_stillOverMoving), "<=0.1");
  const size_t draws = Stage::Draws();
  const int meshes = Stage::MeshesInUse();
  std::printf("1000 titles over two atlases: %zu draw calls, %d meshes in use (atlas meshes and a font mesh per batch)\n",
              draws, meshes);
  bench_support::PrintFigure("hud_draw_calls_per_mesh_in_use", meshes > 0 ? static_cast<double>(draws) / meshes : 0, "<=1");
  const double withNumbers = times.Ns("BM_TitlesAndNumbers"), plainWithNumbers = times.Ns("BM_PlainVertexLoopWithNumbers");
  std::printf("1000 moving titles and %d live numbers (%d quads): HUD frame %.3f ms, plain vertex loop %.3f ms\n",
              g_liveNumbers, g_numberQuads, withNumbers / 1e6, plainWithNumbers / 1e6);
  bench_support::PrintFigure("hud_1000_titles_200_numbers_vs_plain_vertex_loop",
                             plainWithNumbers > 0 ? withNumbers / plainWithNumbers : 0, "<=4");
  const long long numberAllocs = NumberFrameAllocations(200);
  std::printf("200 live numbers: %lld allocations in 200 number frames\n", numberAllocs);
  bench_support::PrintFigure("hud_frame_allocations_200_numbers", static_cast<double>(numberAllocs) / 200,
                             "<=0 limit=budget");
  const long long allocs = MovingFrameAllocations(100);
  std::printf("1000 moving titles: %lld allocations in 100 HUD frames\n", allocs);
  bench_support::PrintFigure("hud_frame_allocations_1000_titles", static_cast<double>(allocs) / 100, "<=0 limit=budget");
  benchmark::Shutdown();
  return 0;
}
