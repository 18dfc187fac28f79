// The "profiler" module: start(self) installs a call/return hook on the
// state's main thread (and the coroutines it creates afterwards), stop(self)
// removes it; report(self) gives a text table and stats(self) a Lua table of
// per-function call counts and inclusive and self times in milliseconds.
// The JIT is off while profiling, since compiled code does not call hooks.
#include <lua.hpp>
extern "C" {
#include <luajit.h>
}

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "lua/builtin_modules.h"

namespace lua {
namespace {

using Clock = std::chrono::steady_clock;

struct FunctionStats {
  long long calls = 0;
  double total = 0;  // seconds, callees included
  double self = 0;
};

// One call in progress. The key is stored at the call, so the return needs no second lookup of the
// function's name.
struct Frame {
  std::string key;
  Clock::time_point start;
  // Seconds spent in direct callees that have returned; subtracted from the elapsed time to get
  // the self time.
  double children = 0;
};

struct Profile {
  bool running = false;
  std::map<std::string, FunctionStats> stats;
  // Coroutines interleave, so with a single shared stack a return in one could close a frame
  // opened by another.
  std::unordered_map<lua_State*, std::vector<Frame>> stacks;  // one per coroutine
};

// Only the address matters: it is a registry key that no other module can hold by accident.
char kProfileKey;

// The pointer stays valid after the pop because the registry still refers to the userdata. The
// result is null when no profile is stored.
Profile* GetProfile(lua_State* L) {
  lua_pushlightuserdata(L, &kProfileKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
  auto* p = static_cast<Profile*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  return p;
}

// The name comes from the call site, so one function called under two names gets two rows. File
// and line keep apart Lua functions that share a name; C functions have neither and are marked
// [C].
std::string FunctionKey(lua_State* L, lua_Debug* ar) {
  lua_getinfo(L, "Sn", ar);
  std::string name = ar->name ? ar->name : "?";
  if (ar->what && std::string(ar->what) == "C") return name + " [C]";
  return name + " " + ar->short_src + ":" + std::to_string(ar->linedefined);
}

void Hook(lua_State* L, lua_Debug* ar) {
  Profile* p = GetProfile(L);
  // A hook that still fires after stop ends here without touching the statistics.
  if (!p || !p->running) return;
  auto now = Clock::now();
  std::vector<Frame>& stack = p->stacks[L];
  if (ar->event == LUA_HOOKCALL) {
    stack.push_back({FunctionKey(L, ar), now, 0});
    return;
  }
  if (stack.empty()) return;  // returns of calls made before start
  // Suppose A runs 10 ms and calls B for 4 ms. B's return records total 4 and self 4 and adds 4 to
  // A's children; A's return then records total 10 and self 6. In a recursion the inner time
  // counts in total at each level, but only once in self.
  Frame f = std::move(stack.back());
  stack.pop_back();
  double elapsed = std::chrono::duration<double>(now - f.start).count();
  FunctionStats& s = p->stats[f.key];
  s.calls += 1;
  s.total += elapsed;
  s.self += elapsed - f.children;
  if (!stack.empty()) stack.back().children += elapsed;
}

int Start(lua_State* L) {
  Profile* p = GetProfile(L);
  if (p->running) return 0;
  p->running = true;
  // Frames left open by the previous stop would pair with the wrong returns, so they are dropped.
  // The statistics stay, and several runs add up until reset.
  p->stacks.clear();
  luaJIT_setmode(L, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_OFF);
  lua_sethook(L, &Hook, LUA_MASKCALL | LUA_MASKRET, 0);
  return 0;
}

int Stop(lua_State* L) {
  Profile* p = GetProfile(L);
  if (!p->running) return 0;
  p->running = false;
  lua_sethook(L, nullptr, 0, 0);
  luaJIT_setmode(L, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_ON);
  return 0;
}

int Reset(lua_State* L) {
  GetProfile(L)->stats.clear();
  return 0;
}

// Copies the rows because a map can't be ordered by value; the largest total comes first.
std::vector<std::pair<std::string, FunctionStats>> Sorted(const Profile* p) {
  std::vector<std::pair<std::string, FunctionStats>> rows(p->stats.begin(), p->stats.end());
  std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.second.total > b.second.total; });
  return rows;
}

int Report(lua_State* L) {
  std::string out = "calls      total ms    self ms  function\n";
  for (const auto& [key, s] : Sorted(GetProfile(L))) {
    // Only the numbers go through the fixed buffer. The key is appended as a string, so a long
    // path isn't cut off.
    char line[64];
    std::snprintf(line, sizeof line, "%-8lld %10.3f %10.3f  ", s.calls, s.total * 1000, s.self * 1000);
    out += line + key + "\n";
  }
  lua_pushlstring(L, out.data(), out.size());
  return 1;
}

int Stats(lua_State* L) {
  lua_newtable(L);
  for (const auto& [key, s] : GetProfile(L)->stats) {
    lua_createtable(L, 0, 3);
    lua_pushnumber(L, static_cast<lua_Number>(s.calls));
    lua_setfield(L, -2, "calls");
    lua_pushnumber(L, s.total * 1000);
    lua_setfield(L, -2, "total");
    lua_pushnumber(L, s.self * 1000);
    lua_setfield(L, -2, "self");
    // Pops the finished row and stores it under the same key that report prints.
    lua_setfield(L, -2, key.c_str());
  }
  return 1;
}

int ProfileGc(lua_State* L) {
  // Runs the destructor only: Lua allocated the memory and frees it itself.
  static_cast<Profile*>(lua_touserdata(L, 1))->~Profile();
  return 0;
}

}  // namespace

int OpenProfiler(lua_State* L) {
  lua_pushlightuserdata(L, &kProfileKey);
  // The profile is built inside a userdata, so its life is tied to the state. The metatable's __gc
  // destroys the C++ members, and the rawset below uses up the key and the userdata, leaving the
  // stack as it was.
  new (lua_newuserdata(L, sizeof(Profile))) Profile();
  lua_newtable(L);
  lua_pushcfunction(L, &ProfileGc);
  lua_setfield(L, -2, "__gc");
  lua_setmetatable(L, -2);
  lua_rawset(L, LUA_REGISTRYINDEX);

  const luaL_Reg functions[] = {{"start", &Start}, {"stop", &Stop},   {"reset", &Reset},
                                {"report", &Report}, {"stats", &Stats}, {nullptr, nullptr}};
  lua_newtable(L);
  for (const luaL_Reg* f = functions; f->name; ++f) {
    lua_pushcfunction(L, f->func);
    lua_setfield(L, -2, f->name);
  }
  return 1;
}

}  // namespace lua
