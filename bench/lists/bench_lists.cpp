// A 10,000-item ScrollList, and a ScrollRectTable of as many, flung up and
// down for 600 frames against a screen that shows the same visible items
// standing still: the cost of scrolling a virtualised list over the cost of
// just showing its copies.
#include <benchmark/benchmark.h>

#include <any>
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
#include "ui/scroll_list.h"
#include "ui/scroll_rect_table.h"

namespace {

using namespace engine;
using namespace engine::ui;

constexpr int kFrames = 600;
constexpr float kWidth = 400, kHeight = 600;

enum class Widget { List, Table };

// A headless screen with a bag of `count` 100 x 100 cells, four to a row.
struct Bag {
  std::unique_ptr<Player> player;
  EventSystem* events = nullptr;
  ScrollList* list = nullptr;

  explicit Bag(int count, Widget widget = Widget::List) {
    PlayerOptions options;
    options.headless = true;
    options.width = static_cast<int>(kWidth);
    options.height = static_cast<int>(kHeight);
    options.folders.persistent = (std::filesystem::temp_directory_path() / "bc-bench-lists").string();
    player = std::make_unique<Player>(options);
    Node* canvas = Node::Create("Canvas");
    EnsureRectTransform(canvas);
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<GraphicRaycaster>();
    events = Node::Create("EventSystem")->AddComponent<EventSystem>();
    Node* view = Node::Create("Bag", canvas);
    EnsureRectTransform(view)->sizeDelta = {kWidth, kHeight};
    view->AddComponent<Image>()->color = {0.1f, 0.1f, 0.15f, 1};
    view->AddComponent<RectMask2D>();
    Node* content = Node::Create("Content", view);
    EnsureRectTransform(content)->sizeDelta = {kWidth, kHeight};
    auto* scroll = view->AddComponent<ScrollRect>();
    scroll->content = content->GetComponent<RectTransform>();
    scroll->horizontal = false;
    Node* cell = Node::Create("Cell", canvas);
    EnsureRectTransform(cell)->sizeDelta = {96, 96};
    cell->AddComponent<Image>()->color = {0.35f, 0.42f, 0.6f, 1};
    Node* label = Node::Create("Label", cell);
    EnsureRectTransform(label)->sizeDelta = {96, 30};
    label->AddComponent<Text>()->fontSize = 16;
    cell->SetActive(false);
    if (widget == Widget::Table) {
      EnsureRectTransform(cell)->sizeDelta = {100, 100};
      auto* table = content->AddComponent<ScrollRectTable>();
      table->m_Item = cell;
      table->m_Unit = 4;
      table->onRender = [](int index, RectTransform* copy, const std::any&) {
        copy->node()->GetComponentInChildren<Text>()->text = "#" + std::to_string(index);
      };
      table->SetData(count);
    } else {
      list = view->AddComponent<ScrollList>();
      list->maxPerLine = 4;
      list->onItemRender = [](int index, Node* copy) {
        copy->GetComponentInChildren<Text>()->text = "#" + std::to_string(index);
      };
      list->SetItem(cell);
      list->SetChildCount(count);
    }
    player->Step(2);
  }
  // A fast upward fling every 40 frames; every fourth one goes back down.
  void Fling(int frame) {
    const int phase = frame % 40;
    const float dir = (frame / 40) % 4 == 3 ? -1.0f : 1.0f;
    if (phase == 0) events->InjectPointerDown({200, 300});
    if (phase == 1) events->InjectPointerMove({200, 300 + 150 * dir});
    if (phase == 2) events->InjectPointerUp({200, 300 + 300 * dir});
  }
};

void FlingTenThousand(benchmark::State& state) {
  Bag bag(10000);
  for (auto _ : state) {
    for (int f = 0; f < kFrames; ++f) {
      bag.Fling(f);
      bag.player->Step(1);
    }
  }
}

// The same 28 visible cells, never moving.
void StaticScreenOfTheVisibleItems(benchmark::State& state) {
  Bag bag(28);
  for (auto _ : state)
    for (int f = 0; f < kFrames; ++f) bag.player->Step(1);
}

void FlingTenThousandInATable(benchmark::State& state) {
  Bag bag(10000, Widget::Table);
  for (auto _ : state) {
    for (int f = 0; f < kFrames; ++f) {
      bag.Fling(f);
      bag.player->Step(1);
    }
  }
}

void StaticTableOfTheVisibleItems(benchmark::State& state) {
  Bag bag(28, Widget::Table);
  for (auto _ : state)
    for (int f = 0; f < kFrames; ++f) bag.player->Step(1);
}

BENCHMARK(FlingTenThousand)->Unit(benchmark::kMillisecond);
BENCHMARK(StaticScreenOfTheVisibleItems)->Unit(benchmark::kMillisecond);
BENCHMARK(FlingTenThousandInATable)->Unit(benchmark::kMillisecond);
BENCHMARK(StaticTableOfTheVisibleItems)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  auto times = bench_support::RunAll(argc, argv);
  double limit = times.Ns("StaticScreenOfTheVisibleItems");
  if (limit <= 0) return 1;
  bench_support::PrintFigure("scroll_list_fling_10k_600_frames_vs_static", times.Ns("FlingTenThousand") / limit,
                             "<=2");
  const double tableLimit = times.Ns("StaticTableOfTheVisibleItems");
  if (tableLimit <= 0) return 1;
  bench_support::PrintFigure("scroll_rect_table_fling_10k_600_frames_vs_static",
                             times.Ns("FlingTenThousandInATable") / tableLimit, "<=2");
  return 0;
}
