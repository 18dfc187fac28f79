// Event bus delivery against a direct std::function call, and the allocation
// count of a steady-state frame with 50 bound update actions.
#include <benchmark/benchmark.h>

#include <functional>

#include "app/app_behaviour.h"
#include "app/app_mgr.h"
#include "app/event_manager.h"
#include "engine/node.h"
#include "engine/player.h"
#include "support/alloc_counter.h"
#include "support/bench_report.h"

namespace {

int g_sink = 0;

void BM_DirectCall(benchmark::State& state) {
  std::function<void(const EventPtr&)> fn = [](const EventPtr& e) { g_sink += static_cast<int>(e->GetEventType()); };
  EventPtr event = std::make_shared<SimpleEventData>(1, 0.0);
  for (auto _ : state) {
    fn(event);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DirectCall);

void BM_TriggerEvent(benchmark::State& state) {
  EventManager bus;
  EventHandler h([](const EventPtr& e) { g_sink += static_cast<int>(e->GetEventType()); });
  bus.AddListener(1, h);
  EventPtr event = std::make_shared<SimpleEventData>(1, 0.0);
  for (auto _ : state) {
    bus.TriggerEvent(event);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_TriggerEvent);

// Queued events as the boot sees them: a frame queues a few, the pump with
// its 20 ms budget delivers them. Time per event.
constexpr int kBatch = 8;
void BM_QueuedDelivery(benchmark::State& state) {
  EventManager bus;
  EventHandler h([](const EventPtr& e) { g_sink += static_cast<int>(e->GetEventType()); });
  bus.AddListener(1, h);
  EventPtr event = std::make_shared<SimpleEventData>(1, 0.0);
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) bus.QueueEvent(event);
    bus.Update(20);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_QueuedDelivery);

long long CountFrameAllocations() {
  engine::PlayerOptions o;
  o.folders = {"/tmp", "/tmp", ""};
  engine::Player player(o);
  AppMgr::Services() = BootServices{};
  AppMgr::Services().startUpdate = [] {};  // no boot work: only the host's frame
  engine::Node::Create("AppBehaviour")->AddComponent<AppBehaviour>();
  player.Step(5);
  int counter = 0;
  std::vector<Action> actions;
  for (int i = 0; i < 50; ++i) actions.emplace_back([&counter] { ++counter; });
  for (const Action& a : actions) AppBehaviour::BindUpdateAction(a);
  AppBehaviour::UnbindUpdateAction(Action([] {}));  // nothing removed, only a lookup
  player.Step(5);  // warm up
  bench_support::g_allocations = 0;
  bench_support::g_counting = true;
  player.Step(100);
  bench_support::g_counting = false;
  AppMgr::Dispose();
  return bench_support::g_allocations.load();
}

}  // namespace

int main(int argc, char** argv) {
  auto times = bench_support::RunAll(argc, argv);
  double direct = times.Ns("BM_DirectCall");
  bench_support::PrintFigure("event_queued_delivery_vs_direct_call", times.Ns("BM_QueuedDelivery") / kBatch / direct, "<=5");
  bench_support::PrintFigure("event_trigger_per_handler_vs_direct_call", times.Ns("BM_TriggerEvent") / direct, "<=5");
  long long allocs = CountFrameAllocations();
  std::printf("steady-state frames with 50 bound update actions: %lld allocations in 100 frames\n", allocs);
  bench_support::PrintFigure("frame_allocations_50_update_actions", static_cast<double>(allocs), "0");
  return 0;
}
