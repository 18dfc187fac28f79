// UI toolkit benchmarks, headless (SDL's rasteriser is not ours and is left out):
//  - a screen of 500 elements (250 images, 250 texts) unchanged: the canvas
//    pass of a frame, against the same pass with every graphic rebuilt (the
//    two in turns, so load falls on both alike);
//  - one pointer event over 1,000 raycast targets, against a plain loop
//    testing the same rectangles (64 of each in turns);
//  - one text changed on the 500-element screen, against a full rebuild.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/fonts/font.h"
#include "engine/node.h"
#include "engine/player.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "support/bench_report.h"

using namespace engine;
using namespace engine::ui;

namespace {

constexpr const char* kCjkFont = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

struct Scene {
  std::unique_ptr<Player> player;
  Node* canvasNode = nullptr;
  EventSystem* events = nullptr;
  std::vector<Graphic*> graphics;
  std::vector<Text*> texts;
  std::vector<ScreenRect> rects;  // the raycast targets' rectangles, for the baseline

  Node* Child(const std::string& name, Vec2 at, Vec2 size) {
    Node* n = Node::Create(name, canvasNode);
    RectTransform* rt = EnsureRectTransform(n);
    rt->sizeDelta = size;
    rt->SetAnchoredPosition(at);
    return n;
  }

  explicit Scene(int elements, bool withTexts) {
    PlayerOptions options;
    options.width = 1280;
    options.height = 720;
    options.folders.persistent = "/tmp/bc-bench-ui";
    player = std::make_unique<Player>(options);
    canvasNode = Node::Create("Canvas");
    EnsureRectTransform(canvasNode);
    canvasNode->AddComponent<Canvas>();
    canvasNode->AddComponent<GraphicRaycaster>();
    events = Node::Create("EventSystem")->AddComponent<EventSystem>();
    auto font = Font::FromFile(kCjkFont, 16);
    for (int i = 0; i < elements; ++i) {
      const Vec2 at{-600.0f + 40.0f * static_cast<float>(i % 30), -340.0f + 20.0f * static_cast<float>(i / 30 % 34)};
      Node* n = Child("E" + std::to_string(i), at, {36, 16});
      if (withTexts && i % 2 == 1) {
        Text* t = n->AddComponent<Text>();
        t->font = font;
        t->text = "项目 " + std::to_string(i);
        t->fontSize = 12;
        texts.push_back(t);
        graphics.push_back(t);
      } else {
        Image* img = n->AddComponent<Image>();
        img->color = {0.3f, 0.4f, 0.6f, 1};
        graphics.push_back(img);
        const float x = 640 + at.x, y = 360 + at.y;
        rects.push_back({x - 18, y - 8, x + 18, y + 8});
      }
    }
    player->Step(2);
  }
};

Scene& Screen() {
  static Scene s(500, true);
  return s;
}
Scene& Targets() {
  static Scene s(1000, false);
  return s;
}

// The limit of both screen figures: the same pass with every graphic rebuilt.
bool RebuiltPass() {
  for (Graphic* g : Screen().graphics) g->SetAllDirty();
  Canvas::ForceUpdateCanvases();
  return true;
}

// Measured and limit in turns (bench_support::TimeInTurns), median of the repetitions.
std::vector<double> g_unchangedRatios, g_oneTextRatios;

void BM_UnchangedScreen(benchmark::State& state) {
  Screen();
  bench_support::TimeInTurns(
      state, g_unchangedRatios,
      [] {
        Canvas::ForceUpdateCanvases();
        return true;
      },
      RebuiltPass);
}

void BM_OneTextChanged(benchmark::State& state) {
  Scene& s = Screen();
  Text* t = s.texts[s.texts.size() / 2];
  const std::string a = "改变 A", b = "改变 B";
  bool flip = false;
  bench_support::TimeInTurns(
      state, g_oneTextRatios,
      [&] {
        t->text = (flip = !flip) ? a : b;
        Canvas::ForceUpdateCanvases();
        return true;
      },
      RebuiltPass);
}

std::vector<double> g_pointerRatios;

// One pointer event through the event system against a plain loop testing
// the same rectangles from the top, in turns of 64 each (one event is about a
// microsecond, so a turn of one would mostly time the clock).
void BM_PointerEventVsPlainLoop(benchmark::State& state) {
  Scene& s = Targets();
  // Moves between two targets, so every event also sends exit and enter.
  const Vec2 points[2] = {{640 - 600 + 40 * 7, 360 - 340 + 20 * 9}, {640 - 600 + 40 * 21, 360 - 340 + 20 * 25}};
  constexpr int kPerTurn = 64;
  int i = 0, j = 0;
  bench_support::TimeInTurns(
      state, g_pointerRatios,
      [&] {
        for (int n = 0; n < kPerTurn; ++n) {
          s.events->InjectPointerMove(points[i ^= 1]);
          s.events->ProcessQueued();
        }
        return true;
      },
      [&] {
        for (int n = 0; n < kPerTurn; ++n) {
          const Vec2 p = points[j ^= 1];
          int hit = -1;
          for (size_t k = s.rects.size(); k-- > 0;)
            if (s.rects[k].Contains(p)) {
              hit = static_cast<int>(k);
              break;
            }
          benchmark::DoNotOptimize(hit);
        }
        return true;
      });
}

BENCHMARK(BM_UnchangedScreen)->Unit(benchmark::kMicrosecond)->MinTime(0.3)->Repetitions(5);
BENCHMARK(BM_OneTextChanged)->Unit(benchmark::kMicrosecond)->MinTime(0.3)->Repetitions(5);
BENCHMARK(BM_PointerEventVsPlainLoop)->Unit(benchmark::kMicrosecond)->MinTime(0.3)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
  bench_support::RunAll(argc, argv);
  bench_support::PrintFigure("ui_unchanged_screen_500", bench_support::Median(g_unchangedRatios), "<=0.05");
  bench_support::PrintFigure("ui_pointer_event_1000_targets", bench_support::Median(g_pointerRatios), "<=3");
  bench_support::PrintFigure("ui_one_text_changed_500", bench_support::Median(g_oneTextRatios), "<=0.2");
  benchmark::Shutdown();
  return 0;
}
