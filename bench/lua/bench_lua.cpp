// Binding overhead against the bare Lua C API, measured in the same run:
//   lua_bound_call     Lua → C++ bound method with two numbers vs a bare lua_CFunction
//   lua_delegate_call  C++ → Lua through a delegate with one userdata argument vs a bare lua_pcall
// Each BENCH line prints ratio = bare time / bound time, so the target of
// "at most 3x slower" reads as ratio >= 0.33.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/node.h"
#include "engine/player.h"
#include "lua/class_builder.h"
#include "lua/function_ref.h"
#include "lua/state.h"

namespace {

constexpr int kCallsPerChunk = 1000;

class Adder {
 public:
  double Add(double a, double b) { return total += a + b; }
  double total = 0;
};

class Target : public engine::Behaviour {
 public:
  const char* TypeName() const override { return "Target"; }
  int hits = 0;
};

int BareAdd(lua_State* L) {
  double a = lua_tonumber(L, 1), b = lua_tonumber(L, 2);
  static double total = 0;
  total += a + b;
  lua_pushnumber(L, total);
  return 1;
}

struct Fixture {
  engine::Player player{engine::PlayerOptions{}};
  lua::State state;
  Target* target = engine::Node::Create("target")->AddComponent<Target>();

  Fixture() {
    lua::ClassBuilder<Adder>(state, "Adder").Constructor<>().Function("Add", &Adder::Add);
    lua::ClassBuilder<Target>(state, "Target").ReadOnly("hits", &Target::hits);
    lua_register(state.L(), "bareAdd", &BareAdd);
    state.DoString("adder = Adder.New()\n"
                   "function onTarget(t) last = t end");
  }
};

Fixture& F() {
  static Fixture f;
  return f;
}

void RunChunk(benchmark::State& st, const char* code) {
  lua_State* L = F().state.L();
  luaL_loadstring(L, code);
  int fn = luaL_ref(L, LUA_REGISTRYINDEX);
  for (auto _ : st) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, fn);
    lua_call(L, 0, 0);
  }
  luaL_unref(L, LUA_REGISTRYINDEX, fn);
  st.SetItemsProcessed(st.iterations() * kCallsPerChunk);
}

void BM_BareCFunction(benchmark::State& st) {
  RunChunk(st, "local f = bareAdd for i = 1, 1000 do f(i, 2) end");
}

void BM_BoundMethod(benchmark::State& st) {
  RunChunk(st, "local o = adder for i = 1, 1000 do o:Add(i, 2) end");
}

void BM_BarePcall(benchmark::State& st) {
  lua_State* L = F().state.L();
  lua_getglobal(L, "onTarget");
  int fn = luaL_ref(L, LUA_REGISTRYINDEX);
  lua::Stack<Target*>::Push(L, F().target);
  int ud = luaL_ref(L, LUA_REGISTRYINDEX);
  for (auto _ : st) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, fn);
    lua_rawgeti(L, LUA_REGISTRYINDEX, ud);
    if (lua_pcall(L, 1, 0, 0) != 0) lua_pop(L, 1);
  }
  luaL_unref(L, LUA_REGISTRYINDEX, fn);
  luaL_unref(L, LUA_REGISTRYINDEX, ud);
}

void BM_DelegateCall(benchmark::State& st) {
  lua_State* L = F().state.L();
  lua_getglobal(L, "onTarget");
  lua::Stack<engine::Delegate<void(Target*)>>::Holder d;
  lua::Stack<engine::Delegate<void(Target*)>>::Get(L, -1, d);
  lua_pop(L, 1);
  // Keep the target's box alive, as a script holding the object would.
  lua::Stack<Target*>::Push(L, F().target);
  int keep = luaL_ref(L, LUA_REGISTRYINDEX);
  for (auto _ : st) d(F().target);
  luaL_unref(L, LUA_REGISTRYINDEX, keep);
}

BENCHMARK(BM_BareCFunction);
BENCHMARK(BM_BoundMethod);
BENCHMARK(BM_BarePcall);
BENCHMARK(BM_DelegateCall);

// Records the best time per iteration of each benchmark over its
// repetitions (the least disturbed by other load) while printing as usual.
class Recorder : public benchmark::ConsoleReporter {
 public:
  // No colour codes: they would precede the BENCH lines.
  Recorder() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration) continue;
      std::string name = r.run_name.function_name;
      double t = r.GetAdjustedRealTime();
      if (!times.count(name) || t < times[name]) times[name] = t;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  // Five repetitions unless asked otherwise.
  std::vector<char*> args(argv, argv + argc);
  std::string defaults[] = {"--benchmark_repetitions=5"};
  for (std::string& d : defaults) {
    std::string flag = d.substr(0, d.find('='));
    bool given = false;
    for (int i = 1; i < argc; ++i) given = given || std::string(argv[i]).rfind(flag, 0) == 0;
    if (!given) args.push_back(d.data());
  }
  argc = static_cast<int>(args.size());
  argv = args.data();
  benchmark::Initialize(&argc, argv);
  Recorder recorder;
  benchmark::RunSpecifiedBenchmarks(&recorder);
  auto ratio = [&](const char* bare, const char* bound) {
    double b = recorder.times[bound];
    return b > 0 ? recorder.times[bare] / b : 0.0;
  };
  std::printf("BENCH lua_bound_call ratio=%.3f target=0.33\n", ratio("BM_BareCFunction", "BM_BoundMethod"));
  std::printf("BENCH lua_delegate_call ratio=%.3f target=0.33\n", ratio("BM_BarePcall", "BM_DelegateCall"));
  benchmark::Shutdown();
  return 0;
}
