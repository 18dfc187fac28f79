// Event bus delivery against a direct std::function call; 10,000 handlers
// added to and removed from one chain (update actions, event listeners)
// against a std::vector doing the same; and the allocation count of a
// steady-state frame with 50 bound update actions.
#include <benchmark/benchmark.h>

#include <time.h>

#include <functional>
#include <map>
#include <string>
#include <memory>
#include <vector>

#include "app/app_behaviour.h"
#include "app/app_mgr.h"
#include "app/event_manager.h"
#include "engine/node.h"
#include "engine/player.h"
#include "support/alloc_counter.h"
#include "support/bench_report.h"
#include "util/coarse_clock.h"

namespace {

int g_sink = 0;

// measured/limit time ratios, one per repetition, by figure.
std::map<std::string, std::vector<double>> g_ratios;

void Handle(const EventPtr& e) { g_sink += static_cast<int>(e->GetEventType()); }

// The limit of the event figures: the same handler called directly.
bool DirectCalls(const std::function<void(const EventPtr&)>& fn, const EventPtr& event, int n) {
  for (int i = 0; i < n; ++i) {
    fn(event);
    benchmark::ClobberMemory();
  }
  return true;
}

// Events per turn: enough that the turn's own two clock readings (some 30 ns,
// and slower when the machine is busy) stay below 1 % of the limit's time.
constexpr int kEventsPerTurn = 2048;

void BM_TriggerEvent(benchmark::State& state) {
  EventManager bus;
  bus.AddListener(1, EventHandler([](const EventPtr& e) { Handle(e); }));
  std::function<void(const EventPtr&)> direct = [](const EventPtr& e) { Handle(e); };
  EventPtr event = std::make_shared<SimpleEventData>(1, 0.0);
  bench_support::TimeInTurns(
      state, g_ratios["event_trigger_per_handler_vs_direct_call"],
      [&] {
        for (int i = 0; i < kEventsPerTurn; ++i) {
          bus.TriggerEvent(event);
          benchmark::ClobberMemory();
        }
        return true;
      },
      [&] { return DirectCalls(direct, event, kEventsPerTurn); });
}
BENCHMARK(BM_TriggerEvent)->Repetitions(5);

// Queued events as the boot sees them: a frame queues a few, the pump with
// its 20 ms budget delivers them.
constexpr int kBatch = 8;
void BM_QueuedDelivery(benchmark::State& state) {
  EventManager bus;
  bus.AddListener(1, EventHandler([](const EventPtr& e) { Handle(e); }));
  std::function<void(const EventPtr&)> direct = [](const EventPtr& e) { Handle(e); };
  EventPtr event = std::make_shared<SimpleEventData>(1, 0.0);
  bench_support::TimeInTurns(
      state, g_ratios["event_queued_delivery_vs_direct_call"],
      [&] {
        for (int b = 0; b < kEventsPerTurn / kBatch; ++b) {
          for (int i = 0; i < kBatch; ++i) bus.QueueEvent(event);
          bus.Update(20);
          benchmark::ClobberMemory();
        }
        return true;
      },
      [&] { return DirectCalls(direct, event, kEventsPerTurn); });
}
BENCHMARK(BM_QueuedDelivery)->Repetitions(5);

// For reference: the least any queue with this budget rule can cost. A plain
// vector of events with their handler lists, delivered in order, reading the
// coarse clock after every event but the last, as the bus must (a handler may
// take longer than the budget, so the pump cannot skip a reading), with no
// listener map, no repeat checks and no protection of a list being walked.
// It reads the clock through the same entry as the bus.
struct MinimalQueued {
  EventPtr event;
  const std::vector<std::function<void(const EventPtr&)>>* handlers;
};
[[gnu::noinline]] void MinimalQueue(std::vector<MinimalQueued>& q, const EventPtr& e,
                                    const std::vector<std::function<void(const EventPtr&)>>& handlers) {
  if (e && !handlers.empty()) q.push_back({e, &handlers});
}
[[gnu::noinline]] bool MinimalPump(std::vector<MinimalQueued>& q, int64_t budgetMillis, coarse_clock::ReadFn readClock) {
  timespec start{}, now{};
  readClock(CLOCK_MONOTONIC_COARSE, &start);
  for (size_t i = 0; i < q.size(); ++i) {
    EventPtr e = std::move(q[i].event);
    for (const auto& h : *q[i].handlers) h(e);
    if (i + 1 == q.size()) break;
    readClock(CLOCK_MONOTONIC_COARSE, &now);
    if ((now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000 >= budgetMillis) return false;
  }
  q.clear();
  return true;
}
void BM_MinimalQueueFloor(benchmark::State& state) {
  std::vector<std::function<void(const EventPtr&)>> handlers{[](const EventPtr& e) { Handle(e); }};
  std::function<void(const EventPtr&)> direct = [](const EventPtr& e) { Handle(e); };
  std::vector<MinimalQueued> q;
  q.reserve(16);
  const coarse_clock::ReadFn readClock = coarse_clock::FastestRead();
  EventPtr event = std::make_shared<SimpleEventData>(1, 0.0);
  bench_support::TimeInTurns(
      state, g_ratios["event_queued_minimal_queue_vs_direct_call"],
      [&] {
        for (int b = 0; b < kEventsPerTurn / kBatch; ++b) {
          for (int i = 0; i < kBatch; ++i) MinimalQueue(q, event, handlers);
          MinimalPump(q, 20, readClock);
          benchmark::ClobberMemory();
        }
        return true;
      },
      [&] { return DirectCalls(direct, event, kEventsPerTurn); });
}
BENCHMARK(BM_MinimalQueueFloor)->Repetitions(5);

// ---- 10,000 handlers on one chain ----

constexpr int kHandlers = 10000;

std::vector<Action> MakeActions() {
  std::vector<Action> actions;
  for (int i = 0; i < kHandlers; ++i) actions.emplace_back([] { ++g_sink; });
  return actions;
}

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

// AppBehaviour.BindUpdateAction 10,000 times against pushing the same
// handler objects into a vector that keeps its capacity, as the host's chain
// does; unbinding and clearing between turns are not timed.
void BM_BindUpdateAction10k(benchmark::State& state) {
  Host();
  std::vector<Action> actions = MakeActions();
  std::vector<Action> v;
  bench_support::TimeInTurns(
      state, g_ratios["chain_bind_update_action_10000_vs_vector"],
      [&] {
        for (const Action& a : actions) AppBehaviour::BindUpdateAction(a);
        return true;
      },
      [&] {
        for (const Action& a : actions) v.push_back(a);
        benchmark::DoNotOptimize(v.data());
        return true;
      },
      [&] {
        for (auto it = actions.rbegin(); it != actions.rend(); ++it) AppBehaviour::UnbindUpdateAction(*it);
        v.clear();
        return true;
      });
}
BENCHMARK(BM_BindUpdateAction10k)->Repetitions(5);

// Unbinding them all, last first (each removal finds its entry at the end,
// so the whole is linear), against a vector searched from the back and
// erased from in the same order.
void BM_UnbindUpdateAction10k(benchmark::State& state) {
  Host();
  std::vector<Action> actions = MakeActions();
  std::vector<Action> v;
  bench_support::TimeInTurns(
      state, g_ratios["chain_unbind_update_action_10000_vs_vector"],
      [&] {
        for (auto it = actions.rbegin(); it != actions.rend(); ++it) AppBehaviour::UnbindUpdateAction(*it);
        return true;
      },
      [&] {
        for (auto it = actions.rbegin(); it != actions.rend(); ++it) {
          for (size_t i = v.size(); i-- > 0;)
            if (v[i] == *it) {
              v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
              break;
            }
        }
        benchmark::DoNotOptimize(v.data());
        return true;
      },
      [&] {
        for (const Action& a : actions) AppBehaviour::BindUpdateAction(a);
        v = actions;
        return true;
      });
  for (auto it = actions.rbegin(); it != actions.rend(); ++it) AppBehaviour::UnbindUpdateAction(*it);
}
BENCHMARK(BM_UnbindUpdateAction10k)->Repetitions(5);

// Event listeners: AddListener checks that the very same handler is not
// already there, which must not walk the chain. Each turn starts from a new
// bus and a new vector.
void BM_AddListener10k(benchmark::State& state) {
  std::vector<EventHandler> handlers;
  for (int i = 0; i < kHandlers; ++i) handlers.emplace_back([](const EventPtr&) { ++g_sink; });
  std::unique_ptr<EventManager> bus;
  std::vector<EventHandler> v;
  bench_support::TimeInTurns(
      state, g_ratios["chain_add_listener_10000_vs_vector"],
      [&] {
        for (const EventHandler& h : handlers) bus->AddListener(1, h);
        return true;
      },
      [&] {
        for (const EventHandler& h : handlers) v.push_back(h);
        benchmark::DoNotOptimize(v.data());
        return true;
      },
      [&] {
        bus = std::make_unique<EventManager>();
        v = {};
        return true;
      });
}
BENCHMARK(BM_AddListener10k)->Repetitions(5);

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
  bench_support::RunAll(argc, argv);
  for (const char* figure : {"event_queued_delivery_vs_direct_call", "event_trigger_per_handler_vs_direct_call"})
    bench_support::PrintFigure(figure, bench_support::Median(g_ratios[figure]), "<=5");
  bench_support::PrintInfo("event_queued_minimal_queue_vs_direct_call",
                           bench_support::Median(g_ratios["event_queued_minimal_queue_vs_direct_call"]),
                           "the least a queue with the same budget rule costs, against the same direct call");
  for (const char* figure : {"chain_bind_update_action_10000_vs_vector", "chain_unbind_update_action_10000_vs_vector",
                             "chain_add_listener_10000_vs_vector"})
    bench_support::PrintFigure(figure, bench_support::Median(g_ratios[figure]), "<=3");
  long long allocs = CountFrameAllocations();
  std::printf("steady-state frames with 50 bound update actions: %lld allocations in 100 frames\n", allocs);
  // A count, not a ratio: the budget is none at all.
  bench_support::PrintFigure("frame_allocations_50_update_actions", static_cast<double>(allocs), "<=0 limit=budget");
  return 0;
}
