// A 10,000-line TextListView (lines of their own heights) flung up and down
// for 600 frames against a screen showing the same visible lines standing
// still: the cost of scrolling the list-view package's base list over the
// cost of just showing its copies.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/node.h"
#include "engine/player.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "support/bench_report.h"
#include "ui/text_list_view.h"

namespace {

using namespace engine;
using namespace engine::ui;

constexpr int kFrames = 600;
constexpr float kWidth = 360, kHeight = 480;

// Every third line wraps onto a second row.
std::string LineText(int i) {
  std::string text = "[" + std::to_string(i) + "] 拾取 铁矿石";
  if (i % 3 == 0) text += "，又在北边的矿洞里找到了一只装着生锈钥匙的旧木箱";
  return text;
}

// A headless screen with an event log of `count` lines.
struct EventLog {
  std::unique_ptr<Player> player;
  EventSystem* events = nullptr;
  TextListView* log = nullptr;

  explicit EventLog(int count) {
    PlayerOptions options;
    options.headless = true;
    options.width = static_cast<int>(kWidth);
    options.height = static_cast<int>(kHeight);
    options.folders.persistent = (std::filesystem::temp_directory_path() / "bc-bench-list-view").string();
    player = std::make_unique<Player>(options);
    Node* canvas = Node::Create("Canvas");
    EnsureRectTransform(canvas);
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<GraphicRaycaster>();
    events = Node::Create("EventSystem")->AddComponent<EventSystem>();
    Node* view = Node::Create("Log", canvas);
    EnsureRectTransform(view)->sizeDelta = {kWidth, kHeight};
    view->AddComponent<Image>()->color = {0.1f, 0.1f, 0.15f, 1};
    view->AddComponent<RectMask2D>();
    Node* content = Node::Create("Content", view);
    EnsureRectTransform(content)->sizeDelta = {kWidth, kHeight};
    auto* scroll = view->AddComponent<ScrollRect>();
    scroll->content = content->GetComponent<RectTransform>();
    scroll->horizontal = false;
    Node* line = Node::Create("Line", canvas);
    EnsureRectTransform(line)->sizeDelta = {kWidth, 22};
    line->AddComponent<Image>()->color = {0.16f, 0.19f, 0.27f, 1};
    Node* label = Node::Create("Label", line);
    EnsureRectTransform(label)->Stretch();
    auto* text = label->AddComponent<Text>();
    text->fontSize = 14;
    text->horizontalOverflow = HorizontalWrapMode::Wrap;
    line->SetActive(false);
    log = view->AddComponent<TextListView>();
    log->spacing = 2;
    log->item = line;
    for (int i = 0; i < count; ++i) log->AddLine(LineText(i));
    player->Step(2);
  }
  // A fast upward fling every 40 frames; every fourth one goes back down.
  void Fling(int frame) {
    const int phase = frame % 40;
    const float dir = (frame / 40) % 4 == 3 ? -1.0f : 1.0f;
    const Vec2 at{kWidth / 2, kHeight / 2};
    if (phase == 0) events->InjectPointerDown(at);
    if (phase == 1) events->InjectPointerMove(at + Vec2{0, 150 * dir});
    if (phase == 2) events->InjectPointerUp(at + Vec2{0, 300 * dir});
  }
};

void FlingTenThousandLines(benchmark::State& state) {
  EventLog log(10000);
  for (auto _ : state) {
    for (int f = 0; f < kFrames; ++f) {
      log.Fling(f);
      log.player->Step(1);
    }
  }
}

// The lines that fill the view, never moving.
void StaticScreenOfTheVisibleLines(benchmark::State& state) {
  EventLog log(20);
  for (auto _ : state)
    for (int f = 0; f < kFrames; ++f) log.player->Step(1);
}

BENCHMARK(FlingTenThousandLines)->Unit(benchmark::kMillisecond);
BENCHMARK(StaticScreenOfTheVisibleLines)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  auto times = bench_support::RunAll(argc, argv);
  double limit = times.Ns("StaticScreenOfTheVisibleLines");
  if (limit <= 0) return 1;
  bench_support::PrintFigure("text_list_view_fling_10k_600_frames_vs_static", times.Ns("FlingTenThousandLines") / limit,
                             "<=2");
  return 0;
}
