// A 10,000-item ScrollList, a ScrollRectTable of as many and a TextListView of
// as many lines of their own heights, flung up and down for 600 frames against a screen that shows the same visible items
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
#include "ui/text_list_view.h"

namespace {

using namespace engine;
using namespace engine::ui;

constexpr int kFrames = 600;
constexpr float kWidth = 400, kHeight = 600;

enum class Widget { List, Table };

// A headless screen with a masked vertical scroll view filling it, and the
// flings that drive it.
struct ScrollScreen {
  std::unique_ptr<Player> player;
  EventSystem* events = nullptr;
  Node* canvas = nullptr;
  Node* view = nullptr;
  Node* content = nullptr;

  ScrollScreen(float width, float height, const char* name) : width_(width), height_(height) {
    PlayerOptions options;
    options.headless = true;
    options.width = static_cast<int>(width);
    options.height = static_cast<int>(height);
    options.folders.persistent = (std::filesystem::temp_directory_path() / "bc-bench-lists").string();
    player = std::make_unique<Player>(options);
    canvas = Node::Create("Canvas");
    EnsureRectTransform(canvas);
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<GraphicRaycaster>();
    events = Node::Create("EventSystem")->AddComponent<EventSystem>();
    view = Node::Create(name, canvas);
    EnsureRectTransform(view)->sizeDelta = {width, height};
    view->AddComponent<Image>()->color = {0.1f, 0.1f, 0.15f, 1};
    view->AddComponent<RectMask2D>();
    content = Node::Create("Content", view);
    EnsureRectTransform(content)->sizeDelta = {width, height};
    auto* scroll = view->AddComponent<ScrollRect>();
    scroll->content = content->GetComponent<RectTransform>();
    scroll->horizontal = false;
  }
  // A fast upward fling every 40 frames; every fourth one goes back down.
  void Fling(int frame) {
    const int phase = frame % 40;
    const float dir = (frame / 40) % 4 == 3 ? -1.0f : 1.0f;
    const Vec2 at{width_ / 2, height_ / 2};
    if (phase == 0) events->InjectPointerDown(at);
    if (phase == 1) events->InjectPointerMove(at + Vec2{0, 150 * dir});
    if (phase == 2) events->InjectPointerUp(at + Vec2{0, 300 * dir});
  }

 private:
  float width_, height_;
};

// A bag of `count` 100 x 100 cells, four to a row.
struct Bag : ScrollScreen {
  explicit Bag(int count, Widget widget = Widget::List) : ScrollScreen(kWidth, kHeight, "Bag") {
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
      auto* list = view->AddComponent<ScrollList>();
      list->maxPerLine = 4;
      list->onItemRender = [](int index, Node* copy) {
        copy->GetComponentInChildren<Text>()->text = "#" + std::to_string(index);
      };
      list->SetItem(cell);
      list->SetChildCount(count);
    }
    player->Step(2);
  }
};

// An event log of `count` lines in a TextListView; every third line wraps
// onto a second row.
struct EventLog : ScrollScreen {
  static constexpr float kLogWidth = 360, kLogHeight = 480;
  explicit EventLog(int count) : ScrollScreen(kLogWidth, kLogHeight, "Log") {
    Node* line = Node::Create("Line", canvas);
    EnsureRectTransform(line)->sizeDelta = {kLogWidth, 22};
    line->AddComponent<Image>()->color = {0.16f, 0.19f, 0.27f, 1};
    Node* label = Node::Create("Label", line);
    EnsureRectTransform(label)->Stretch();
    auto* text = label->AddComponent<Text>();
    text->fontSize = 14;
    text->horizontalOverflow = HorizontalWrapMode::Wrap;
    line->SetActive(false);
    auto* log = view->AddComponent<TextListView>();
    log->spacing = 2;
    log->item = line;
    for (int i = 0; i < count; ++i) {
      std::string entry = "[" + std::to_string(i) + "] 拾取 铁矿石";
      if (i % 3 == 0) entry += "，又在北边的矿洞里找到了一只装着生锈钥匙的旧木箱";
      log->AddLine(entry);
    }
    player->Step(2);
  }
};

// Flings a screen for kFrames frames per iteration.
template <class Screen>
void Flung(benchmark::State& state, Screen& screen) {
  for (auto _ : state) {
    for (int f = 0; f < kFrames; ++f) {
      screen.Fling(f);
      screen.player->Step(1);
    }
  }
}

// Shows a screen standing still for as many frames.
template <class Screen>
void Still(benchmark::State& state, Screen& screen) {
  for (auto _ : state)
    for (int f = 0; f < kFrames; ++f) screen.player->Step(1);
}

void FlingTenThousand(benchmark::State& state) {
  Bag bag(10000);
  Flung(state, bag);
}

// The same 28 visible cells, never moving.
void StaticScreenOfTheVisibleItems(benchmark::State& state) {
  Bag bag(28);
  Still(state, bag);
}

void FlingTenThousandInATable(benchmark::State& state) {
  Bag bag(10000, Widget::Table);
  Flung(state, bag);
}

void StaticTableOfTheVisibleItems(benchmark::State& state) {
  Bag bag(28, Widget::Table);
  Still(state, bag);
}

void FlingTenThousandLines(benchmark::State& state) {
  EventLog log(10000);
  Flung(state, log);
}

// The lines that fill the view, never moving.
void StaticScreenOfTheVisibleLines(benchmark::State& state) {
  EventLog log(20);
  Still(state, log);
}

BENCHMARK(FlingTenThousand)->Unit(benchmark::kMillisecond);
BENCHMARK(StaticScreenOfTheVisibleItems)->Unit(benchmark::kMillisecond);
BENCHMARK(FlingTenThousandInATable)->Unit(benchmark::kMillisecond);
BENCHMARK(StaticTableOfTheVisibleItems)->Unit(benchmark::kMillisecond);
BENCHMARK(FlingTenThousandLines)->Unit(benchmark::kMillisecond);
BENCHMARK(StaticScreenOfTheVisibleLines)->Unit(benchmark::kMillisecond);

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
  const double lineLimit = times.Ns("StaticScreenOfTheVisibleLines");
  if (lineLimit <= 0) return 1;
  bench_support::PrintFigure("text_list_view_fling_10k_600_frames_vs_static",
                             times.Ns("FlingTenThousandLines") / lineLimit, "<=2");
  return 0;
}
