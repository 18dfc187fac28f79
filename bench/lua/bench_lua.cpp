// Calls from scripts into real script-visible classes (the whole surface is
// registered, as in the game) against a bare lua_CFunction doing the same
// work: finding and checking the object behind the userdata, converting the
// arguments, calling the same C++ member and pushing the result. The LuaJIT
// FFI calling the same member is reported beside them for reference.
//
//   go.layer, go.layer = v   property of GameObject (getter and setter)
//   go:SetActive(b)          method of GameObject
//   comp.enabled             property two bases up (RefCounter → Behaviour)
//   w:WriteInt32(k, v)       method with a string argument (NetWriter)
//   Time.frameCount          static property of a library table
// and a delegate: C++ calling a Lua function with an object argument against
// a bare lua_pcall.
//
// Each figure is bound time / bare time, the two run in turns within each
// repetition; the median of five repetitions.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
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
#include "net/net_writer.h"
#include "shell/script_surface.h"
#include "shell/startup.h"
#include "support/bench_report.h"

// What the FFI calls: the same members, behind C symbols.
extern "C" {
__attribute__((visibility("default"))) int bc_bench_node_layer(engine::Node* n) { return n->layer(); }
__attribute__((visibility("default"))) void bc_bench_node_set_active(engine::Node* n, bool v) { n->SetActive(v); }
}

namespace {

constexpr int kCallsPerChunk = 1000;

// ---- the bare functions: what a hand-written binding of each member does ----

engine::Node* CheckNode(lua_State* L) {
  engine::Node* n = lua::ToObject<engine::Node>(L, 1);
  if (!n) luaL_error(L, "bare: self expected GameObject");
  return n;
}

int BareGetLayer(lua_State* L) {
  lua_pushnumber(L, CheckNode(L)->layer());
  return 1;
}

int BareSetLayer(lua_State* L) {
  engine::Node* n = CheckNode(L);
  if (lua_type(L, 2) != LUA_TNUMBER) return luaL_error(L, "bare: number expected");
  n->SetLayer(static_cast<int>(lua_tointeger(L, 2)));
  return 0;
}

int BareSetActive(lua_State* L) {
  engine::Node* n = CheckNode(L);
  if (lua_type(L, 2) != LUA_TBOOLEAN) return luaL_error(L, "bare: boolean expected");
  n->SetActive(lua_toboolean(L, 2));
  return 0;
}

int BareEnabled(lua_State* L) {
  engine::Behaviour* b = lua::ToObject<engine::Behaviour>(L, 1);
  if (!b) return luaL_error(L, "bare: self expected Behaviour");
  lua_pushboolean(L, b->enabled());
  return 1;
}

int BareWriteInt32(lua_State* L) {
  lua::Stack<std::shared_ptr<NetWriter>>::Holder h;
  if (!lua::Stack<std::shared_ptr<NetWriter>>::Get(L, 1, h) || !h) return luaL_error(L, "bare: self expected NetWriter");
  size_t n = 0;
  const char* key = lua_tolstring(L, 2, &n);
  if (!key || lua_type(L, 3) != LUA_TNUMBER) return luaL_error(L, "bare: string, number expected");
  h->WriteInt32(std::string_view(key, n), static_cast<int32_t>(lua_tointeger(L, 3)));
  return 0;
}

int BareFrameCount(lua_State* L) {
  lua_pushnumber(L, engine::Player::Current()->time().frameCount);
  return 1;
}

struct Fixture {
  engine::Player player{engine::PlayerOptions{}};
  lua::State state;
  engine::Node* node = engine::Node::Create("bench");

  Fixture() {
    RegisterShellTypes();
    RegisterScriptSurface(state);
    lua_State* L = state.L();
    lua_register(L, "bareGetLayer", &BareGetLayer);
    lua_register(L, "bareSetLayer", &BareSetLayer);
    lua_register(L, "bareSetActive", &BareSetActive);
    lua_register(L, "bareEnabled", &BareEnabled);
    lua_register(L, "bareWriteInt32", &BareWriteInt32);
    lua_register(L, "bareFrameCount", &BareFrameCount);
    lua::Stack<engine::Node*>::Push(L, node);
    lua_setglobal(L, "go");
    lua_pushlightuserdata(L, node);
    lua_setglobal(L, "goPointer");
    lua::Result r = state.DoString(
        "comp = go:AddComponent('RefCounter')\n"
        "writer = NetWriter.New()\n"
        "function onTarget(t) last = t end\n"
        "local ffi = require('ffi')\n"
        "ffi.cdef[[int bc_bench_node_layer(void* n); void bc_bench_node_set_active(void* n, bool v);]]\n"
        "ffiLayer = ffi.C.bc_bench_node_layer\n"
        "ffiSetActive = ffi.C.bc_bench_node_set_active\n"
        "ffiNode = ffi.cast('void*', goPointer)\n");
    if (!r.ok) std::fprintf(stderr, "bench_lua: setup failed: %s\n", r.error.c_str());
  }
};

Fixture& F() {
  static Fixture f;
  return f;
}

int LoadChunk(lua_State* L, const char* body) {
  std::string code = std::string("local go, comp, writer = go, comp, writer\nfor i = 1, 1000 do ") + body +
                     " end\nwriter:ResetData()";
  if (luaL_loadstring(L, code.c_str()) != 0) {
    std::fprintf(stderr, "bench_lua: %s\n", lua_tostring(L, -1));
    lua_pop(L, 1);
    return LUA_NOREF;
  }
  return luaL_ref(L, LUA_REGISTRYINDEX);
}

bool CallChunk(lua_State* L, int fn) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, fn);
  if (lua_pcall(L, 0, 0, 0) == 0) return true;
  std::fprintf(stderr, "bench_lua: %s\n", lua_tostring(L, -1));
  lua_pop(L, 1);
  return false;
}

void RunChunk(benchmark::State& st, const char* body) {
  lua_State* L = F().state.L();
  int fn = LoadChunk(L, body);
  for (auto _ : st)
    if (fn == LUA_NOREF || !CallChunk(L, fn)) {
      st.SkipWithError("the chunk failed");
      break;
    }
  luaL_unref(L, LUA_REGISTRYINDEX, fn);
  st.SetItemsProcessed(st.iterations() * kCallsPerChunk);
}

// bound/bare time ratios, one per repetition, by figure.
std::map<std::string, std::vector<double>> g_ratios;

void RunPair(benchmark::State& st, const std::string& figure, const char* bound, const char* bare) {
  lua_State* L = F().state.L();
  int a = LoadChunk(L, bound), b = LoadChunk(L, bare);
  bench_support::TimeInTurns(
      st, g_ratios[figure], [&] { return a != LUA_NOREF && CallChunk(L, a); },
      [&] { return b != LUA_NOREF && CallChunk(L, b); });
  luaL_unref(L, LUA_REGISTRYINDEX, a);
  luaL_unref(L, LUA_REGISTRYINDEX, b);
}

struct Pair {
  const char* figure;
  const char* bound;
  const char* bare;
};
const Pair kPairs[] = {
    {"lua_property_read_vs_bare", "local x = go.layer", "local x = bareGetLayer(go)"},
    {"lua_property_write_vs_bare", "go.layer = 3", "bareSetLayer(go, 3)"},
    {"lua_method_vs_bare", "go:SetActive(true)", "bareSetActive(go, true)"},
    {"lua_base_property_vs_bare", "local x = comp.enabled", "local x = bareEnabled(comp)"},
    {"lua_method_string_arg_vs_bare", "writer:WriteInt32('k', i)", "bareWriteInt32(writer, 'k', i)"},
    {"lua_static_property_vs_bare", "local x = Time.frameCount", "local x = bareFrameCount()"},
};

// C++ calling a Lua function with an object: through a delegate against a
// bare lua_pcall, in turns like the pairs above.
void BM_DelegateVsPcall(benchmark::State& st) {
  lua_State* L = F().state.L();
  lua_getglobal(L, "onTarget");
  lua::Stack<engine::Delegate<void(engine::Node*)>>::Holder d;
  lua::Stack<engine::Delegate<void(engine::Node*)>>::Get(L, -1, d);
  int fn = luaL_ref(L, LUA_REGISTRYINDEX);
  bench_support::TimeInTurns(
      st, g_ratios["lua_delegate_call_vs_bare_pcall"],
      [&] {
        for (int i = 0; i < 100; ++i) d(F().node);
        return true;
      },
      [&] {
        for (int i = 0; i < 100; ++i) {
          lua_rawgeti(L, LUA_REGISTRYINDEX, fn);
          lua::Stack<engine::Node*>::Push(L, F().node);
          if (lua_pcall(L, 1, 0, 0) != 0) lua_pop(L, 1);
        }
        return true;
      });
  luaL_unref(L, LUA_REGISTRYINDEX, fn);
}

// What every start pays before a script runs and at the exit: registering the
// whole surface into a new state, and closing that state.
void BM_RegisterSurface(benchmark::State& st) {
  F();  // the player and the shell's types, as at start
  for (auto _ : st) {
    lua::State s;
    RegisterScriptSurface(s);
    st.PauseTiming();
    s.Close();
    st.ResumeTiming();
  }
}

void BM_CloseSurface(benchmark::State& st) {
  F();
  for (auto _ : st) {
    st.PauseTiming();
    {
      lua::State s;
      RegisterScriptSurface(s);
      st.ResumeTiming();
      s.Close();
      st.PauseTiming();
    }
    st.ResumeTiming();
  }
}

}  // namespace

int main(int argc, char** argv) {
  for (const Pair& p : kPairs)
    benchmark::RegisterBenchmark((std::string("pair/") + p.figure).c_str(),
                                 [p](benchmark::State& st) { RunPair(st, p.figure, p.bound, p.bare); });
  benchmark::RegisterBenchmark("bare/property_read", [](benchmark::State& st) { RunChunk(st, kPairs[0].bare); });
  benchmark::RegisterBenchmark("bare/method", [](benchmark::State& st) { RunChunk(st, kPairs[2].bare); });
  benchmark::RegisterBenchmark("ffi/property_read", [](benchmark::State& st) { RunChunk(st, "local x = ffiLayer(ffiNode)"); });
  benchmark::RegisterBenchmark("ffi/method", [](benchmark::State& st) { RunChunk(st, "ffiSetActive(ffiNode, true)"); });
  benchmark::RegisterBenchmark("BM_DelegateVsPcall", BM_DelegateVsPcall);
  benchmark::RegisterBenchmark("surface/register", BM_RegisterSurface)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("surface/close", BM_CloseSurface)->Unit(benchmark::kMillisecond);

  auto times = bench_support::RunBest(argc, argv, 5);
  auto perCall = [&](const std::string& name) { return times.Ns(name) / kCallsPerChunk; };
  for (const Pair& p : kPairs) bench_support::PrintFigure(p.figure, bench_support::Median(g_ratios[p.figure]), "<=1.5");
  bench_support::PrintInfo("lua_ffi_property_read", perCall("ffi/property_read"), "ns per call (go.layer through the FFI; bare: " +
                           std::to_string(perCall("bare/property_read")) + " ns)");
  bench_support::PrintInfo("lua_ffi_method", perCall("ffi/method"), "ns per call (go:SetActive through the FFI; bare: " +
                           std::to_string(perCall("bare/method")) + " ns)");
  bench_support::PrintInfo("lua_surface_register", times.Ns("surface/register") / 1e6,
                           "ms (a new state with the whole script surface registered, as at start)");
  bench_support::PrintInfo("lua_surface_close", times.Ns("surface/close") / 1e6, "ms (closing that state, as at exit)");
  bench_support::PrintFigure("lua_delegate_call_vs_bare_pcall", bench_support::Median(g_ratios["lua_delegate_call_vs_bare_pcall"]), "<=1.5");
  benchmark::Shutdown();
  return 0;
}
