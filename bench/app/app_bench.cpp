// Event bus delivery against a direct std::function call; 10,000 handlers
// added to and removed from one chain (update actions, event listeners)
// against a std::vector doing the same; and the allocation count of a
// steady-state frame with 50 bound update actions.
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <vector>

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

// ---- 10,000 handlers on one chain ----

constexpr int kHandlers = 10000;

std::vector<Action> MakeActions() {
  std::vector<Action> actions;
  for (int i = 0; i < kHandlers; ++i) actions.emplace_back([] { ++g_sink; });
  return actions;
}

// The limit: the same handler objects pushed into a vector.
// The vector keeps its capacity between rounds, as the host's chain does.
void BM_VectorPushBack10k(benchmark::State& state) {
  std::vector<Action> actions = MakeActions();
  std::vector<Action> v;
  for (auto _ : state) {
    for (const Action& a : actions) v.push_back(a);
    benchmark::DoNotOptimize(v.data());
    state.PauseTiming();
    v.clear();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_VectorPushBack10k);

struct HostFixture {
  engine::Player player{[] {
    engine::PlayerOptions o;
    o.folders = {"/tmp", "/tmp", ""};
    return o;
  }()};
  HostFixture() {
    AppMgr::Services() = BootServices{};
    AppMgr::Services().startUpdate = [] {};
    engine::Node::Create("AppBehaviour")->AddComponent<AppBehaviour>();
    player.Step(1);
  }
};
HostFixture& Host() {
  static HostFixture f;
  return f;
}

// AppBehaviour.BindUpdateAction 10,000 times, then unbinding them all, last
// first (each removal finds its entry at the end, so the whole is linear).
void BM_BindUpdateAction10k(benchmark::State& state) {
  Host();
  std::vector<Action> actions = MakeActions();
  for (auto _ : state) {
    for (const Action& a : actions) AppBehaviour::BindUpdateAction(a);
    state.PauseTiming();
    for (auto it = actions.rbegin(); it != actions.rend(); ++it) AppBehaviour::UnbindUpdateAction(*it);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BindUpdateAction10k);

void BM_UnbindUpdateAction10k(benchmark::State& state) {
  Host();
  std::vector<Action> actions = MakeActions();
  for (auto _ : state) {
    state.PauseTiming();
    for (const Action& a : actions) AppBehaviour::BindUpdateAction(a);
    state.ResumeTiming();
    for (auto it = actions.rbegin(); it != actions.rend(); ++it) AppBehaviour::UnbindUpdateAction(*it);
  }
}
BENCHMARK(BM_UnbindUpdateAction10k);

// The limit of removal: a vector searched from the back and erased from.
void BM_VectorFindErase10k(benchmark::State& state) {
  std::vector<Action> actions = MakeActions();
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<Action> v(actions);
    state.ResumeTiming();
    for (auto it = actions.rbegin(); it != actions.rend(); ++it) {
      for (size_t i = v.size(); i-- > 0;)
        if (v[i] == *it) {
          v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
          break;
        }
    }
    benchmark::DoNotOptimize(v.data());
  }
}
BENCHMARK(BM_VectorFindErase10k);

// Event listeners: AddListener checks that the very same handler is not
// already there, which must not walk the chain.
void BM_AddListener10k(benchmark::State& state) {
  std::vector<EventHandler> handlers;
  for (int i = 0; i < kHandlers; ++i) handlers.emplace_back([](const EventPtr&) { ++g_sink; });
  for (auto _ : state) {
    state.PauseTiming();
    auto bus = std::make_unique<EventManager>();
    state.ResumeTiming();
    for (const EventHandler& h : handlers) bus->AddListener(1, h);
    state.PauseTiming();
    bus.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AddListener10k);

void BM_VectorPushBackListeners10k(benchmark::State& state) {
  std::vector<EventHandler> handlers;
  for (int i = 0; i < kHandlers; ++i) handlers.emplace_back([](const EventPtr&) { ++g_sink; });
  for (auto _ : state) {
    std::vector<EventHandler> v;  // a new bus's chain starts empty too
    for (const EventHandler& h : handlers) v.push_back(h);
    benchmark::DoNotOptimize(v.data());
    state.PauseTiming();
    v = {};
    state.ResumeTiming();
  }
}
BENCHMARK(BM_VectorPushBackListeners10k);

long long CountFrameAllocations() {
  engine::Player& player = Host().player;  // no boot work: only the host's frame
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
  auto times = bench_support::RunBest(argc, argv, 5);
  auto ratio = [&](const char* measured, const char* limit, double scale = 1) {
    double l = times.Ns(limit);
    return l > 0 ? times.Ns(measured) / scale / l : 0;
  };
  bench_support::PrintFigure("event_queued_delivery_vs_direct_call", ratio("BM_QueuedDelivery", "BM_DirectCall", kBatch),
                             "<=5");
  bench_support::PrintFigure("event_trigger_per_handler_vs_direct_call", ratio("BM_TriggerEvent", "BM_DirectCall"), "<=5");
  bench_support::PrintFigure("chain_bind_update_action_10000_vs_vector", ratio("BM_BindUpdateAction10k", "BM_VectorPushBack10k"),
                             "<=3");
  bench_support::PrintFigure("chain_unbind_update_action_10000_vs_vector",
                             ratio("BM_UnbindUpdateAction10k", "BM_VectorFindErase10k"), "<=3");
  bench_support::PrintFigure("chain_add_listener_10000_vs_vector", ratio("BM_AddListener10k", "BM_VectorPushBackListeners10k"),
                             "<=3");
  long long allocs = CountFrameAllocations();
  std::printf("steady-state frames with 50 bound update actions: %lld allocations in 100 frames\n", allocs);
  // A count, not a ratio: the budget is none at all.
  bench_support::PrintFigure("frame_allocations_50_update_actions", static_cast<double>(allocs), "<=0 limit=budget");
  return 0;
}
