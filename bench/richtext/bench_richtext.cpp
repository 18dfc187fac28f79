// A chat screen of 30 rich lines, each with an atlas sprite, an animated
// emoticon and a link (the canvas pass of a frame, headless; SDL's rasteriser
// is not ours and is left out):
//  - every emoticon stepping to its next frame, against the same screen with
//    every graphic rebuilt: a frame change must rebuild only the emoticons;
//  - a steady frame, reported for reference (its cost is the canvas walk over
//    the lines and their picture layers).
// The pair runs in turns, and the figure is the median of three runs.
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
#include "atlas/c_atlas_mng.h"
#include "atlas/ui_sprite_gif.h"
#include "bcpack/atlas_pack.h"
#include "engine/fonts/font.h"
#include "engine/node.h"
#include "engine/player.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "support/bench_report.h"
#include "ui/richtext/rich_text.h"

namespace {

namespace fs = std::filesystem;
using namespace engine;
using namespace engine::ui;
using richtext::RichText;

constexpr const char* kCjkFont = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
constexpr const char* kAtlasFolder = "Assets/ArtAssets/HudAssets/Texture/Atlas/";
constexpr int kLines = 30;

struct Chat {
  std::unique_ptr<Player> player;
  fs::path atlases = fs::temp_directory_path() / "bc-bench-richtext-atlas";
  std::vector<RichText*> lines;
  std::vector<Graphic*> graphics;

  Chat() {
    PlayerOptions options;
    options.headless = true;
    options.width = 1280;
    options.height = 720;
    options.folders.persistent = (fs::temp_directory_path() / "bc-bench-richtext").string();
    player = std::make_unique<Player>(options);
    std::string error;
    bcpack::AtlasPackResult packed;
    if (!bcpack::PackAtlases(BC_DEMO_HUD_ATLAS, atlases, &packed, &error)) std::fprintf(stderr, "%s\n", error.c_str());
    atlas_assets::RegisterLoaders();
    vesk::Assets::runtimeMode = false;
    vesk::Assets::loadDelegate = [this](const std::string& path, const std::string& type) -> std::shared_ptr<vesk::Asset> {
      if (path.rfind(kAtlasFolder, 0) != 0) return nullptr;
      std::ifstream in(atlases / path.substr(std::string(kAtlasFolder).size()), std::ios::binary);
      if (!in) return nullptr;
      return vesk::AssetLoaders::Make(path, type, {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
    };
    vesk::Assets::Initialize();
    CAtlasMng::instance()->LoadCfgNow();
    UISpriteGifConfig table;
    UIGifXMLList twinkle;
    twinkle.ID = 1;
    for (const char* sprite : {"icon_star", "icon_gem"}) {
      UIGifXMLFrame f;
      f.SpriteName = sprite;
      f.fNextGapTime = 0.05f;
      twinkle.frame.push_back(f);
    }
    table.gifList = {twinkle};
    UISpriteGifManager::Instance().SetSpriteCfgConfig(&table);

    Node* canvas = Node::Create("Canvas");
    EnsureRectTransform(canvas);
    canvas->AddComponent<Canvas>();
    auto font = Font::FromFile(kCjkFont, 16);
    for (int i = 0; i < kLines; ++i) {
      Node* n = Node::Create("Line" + std::to_string(i), canvas);
      RectTransform* rt = EnsureRectTransform(n);
      rt->sizeDelta = {600, 22};
      rt->SetAnchoredPosition({0, 330.0f - 22.0f * static_cast<float>(i)});
      auto* t = n->AddComponent<RichText>();
      t->font = font;
      t->text = "[5#icon_crown] 玩家" + std::to_string(i) + "：看我的新宝贝 [6#1] 快去 [7#商店;shop:" +
                std::to_string(i) + "] 看看";
      lines.push_back(t);
    }
    player->Step(2);
    for (RichText* t : lines) {
      graphics.push_back(t);
      for (auto* layer : t->Layers()) graphics.push_back(layer);
    }
  }
  // The frame's Update of every line with `delta` seconds of game time.
  void Update(float delta) {
    player->time().deltaTime = delta;
    for (RichText* t : lines) t->Update();
  }
};

Chat& Screen() {
  static Chat chat;
  return chat;
}

void StepAll(Chat& c) {
  c.Update(0.06f);  // past every frame's 0.05 s: all 30 emoticons change
  Canvas::ForceUpdateCanvases();
}
void Steady(Chat& c) {
  c.Update(0.0f);
  Canvas::ForceUpdateCanvases();
}
void Rebuild(Chat& c) {
  for (Graphic* g : c.graphics) g->SetAllDirty();
  Canvas::ForceUpdateCanvases();
}

// Measured and limit in turns, so that load on the machine falls on both alike.
std::vector<double> stepRatios;

void BM_EmoticonsStepVsRebuild(benchmark::State& state) {
  Chat& c = Screen();
  bench_support::TimeInTurns(
      state, stepRatios, [&] { return StepAll(c), true; }, [&] { return Rebuild(c), true; });
}

void BM_SteadyChat(benchmark::State& state) {
  Chat& c = Screen();
  for (auto _ : state) Steady(c);
}

BENCHMARK(BM_EmoticonsStepVsRebuild)->Unit(benchmark::kMicrosecond)->MinTime(0.5)->Repetitions(3);
BENCHMARK(BM_SteadyChat)->Unit(benchmark::kMicrosecond)->MinTime(0.5)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  bench_support::TimeCollector c = bench_support::RunAll(argc, argv);
  bench_support::PrintFigure("richtext_emoticons_step_30_lines", bench_support::Median(stepRatios), "<=0.5");
  const double steady = c.Ns("BM_SteadyChat") > 0 ? c.Ns("BM_SteadyChat") : c.Ns("BM_SteadyChat/min_time:0.500");
  bench_support::PrintInfo("richtext_steady_chat_30_lines", steady / 1000, "microseconds per steady frame");
  benchmark::Shutdown();
  vesk::Assets::loadDelegate = nullptr;
  return 0;
}
