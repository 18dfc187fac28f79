// The whole script surface as the player registers it.
#include <gtest/gtest.h>

#include <set>

#include "app/app_behaviour.h"
#include "app/app_mgr.h"
#include "app/lua_mgr.h"
#include "engine/node.h"
#include "lua/state.h"
#include "shell/script_surface.h"
#include "support/log_capture.h"
#include "support/test_player.h"

namespace {

// Calls `path` with a table as every argument (no bound function takes a
// plain table where it checks types) or with too few arguments, and returns
// the error text.
std::string CallWrongly(lua::State& s, const lua::Entry& e) {
  // A Function entry gets one extra table in front of its arguments. With maxArgs 2 it is called
  // as T.f({}, {}, {}), the other kinds as T.f({}, {}).
  std::string call;
  std::string self = e.kind == lua::MemberKind::Function ? "{}" : "";
  std::string args;
  // A negative maxArgs sets no usable count, so one table is passed; zero is raised to one too.
  int count = e.maxArgs < 0 ? 1 : std::max(1, e.maxArgs);
  for (int i = 0; i < count; ++i) args += (args.empty() && self.empty() ? "" : ", ") + std::string("{}");
  if (e.kind == lua::MemberKind::Function) call = e.table + "." + e.member + "(" + self + args + ")";
  else call = e.table + "." + e.member + "(" + args + ")";
  // Level 0 keeps Lua from adding a position to the message. If the wrong call succeeds, the text
  // is "no error", which lacks the function's name and so fails the caller's check.
  lua::Result r = s.DoString("local ok, err = pcall(function() return " + call + " end)\n"
                             "if ok then error('no error', 0) end\nerror(err, 0)");
  return r.error;
}

}  // namespace

TEST(ScriptSurface, EveryFunctionNamesItselfWhenCalledWrongly) {
  testing_support::TestPlayer player;
  testing_support::LogCapture quiet;
  lua::State s;
  RegisterScriptSurface(s);
  // Functions that take any value by design.
  const std::set<std::string> anyArgs = {"LogUtils.Log", "LogUtils.LogWarning", "LogUtils.LogError",
                                         "EngineObjExtention.IsNull", "GameObject.Destroy", "AppMgr.Start",
                                         "AppMgr.Dispose", "AppMgr.OnGameInited"};
  int checked = 0;
  for (const lua::Entry* e : s.registry().Functions()) {
    if (anyArgs.count(e->Path()) || e->kind == lua::MemberKind::DelegateType) continue;
    // Entries of kind Function stay in even with no arguments, because the leading table can still
    // be wrong.
    if (e->minArgs == 0 && e->maxArgs == 0 && e->kind != lua::MemberKind::Function) continue;  // no arguments to get wrong
    std::string error = CallWrongly(s, *e);
    EXPECT_NE(error.find(e->table + "." + e->member), std::string::npos) << e->Path() << ": " << error;
    ++checked;
  }
  // Guards against an empty or shrunken registry, with which the loop would pass after checking
  // next to nothing.
  EXPECT_GT(checked, 30);
}

namespace {

// Serves files from a map; a missing name gives nullopt, which stays distinct from a file that is
// empty.
class FakeBundle final : public lua::ScriptBundle {
 public:
  explicit FakeBundle(std::map<std::string, std::string> files) : files_(std::move(files)) {}
  std::optional<std::string> ReadText(const std::string& name) override {
    auto it = files_.find(name);
    if (it == files_.end()) return std::nullopt;
    return it->second;
  }

 private:
  std::map<std::string, std::string> files_;
};

// The script host over bundles the test supplies, inside a player with a host.
class ScriptHost : public ::testing::Test {
 protected:
  // Adding the component does not start the host yet, so each test steps a frame before it calls
  // StartScriptEngine.
  void SetUp() override {
    AppMgr::Services() = BootServices{};
    AppMgr::Services().startUpdate = [] {};
    engine::Node::Create("AppBehaviour")->AddComponent<AppBehaviour>();
    LuaMgr::Ports().registerSurface = &RegisterScriptSurface;
  }
  // The script manager goes first, while the player and the ports it was started with still exist.
  // The ports are static and would otherwise carry this test's bundles into the next.
  void TearDown() override {
    mgr.reset();
    LuaMgr::Ports() = ScriptHostPorts{};
    AppMgr::Dispose();
  }
  void Bundles(std::vector<LuaBundleEntry> entries) {
    // Captures the entries by value, since the port is called after this function has returned.
    LuaMgr::Ports().luaBundles = [entries] { return std::optional<std::vector<LuaBundleEntry>>(entries); };
  }
  static std::shared_ptr<lua::ScriptBundle> Bundle(std::map<std::string, std::string> files) {
    return std::make_shared<FakeBundle>(std::move(files));
  }
  // lua_tonumber gives 0 for a global that is nil, so a script variable not yet set reads as 0.
  // The pop leaves the stack as it was.
  double Global(const char* name) {
    lua_getglobal(mgr->state()->L(), name);
    double v = lua_tonumber(mgr->state()->L(), -1);
    lua_pop(mgr->state()->L(), 1);
    return v;
  }
  testing_support::TestPlayer player;
  std::unique_ptr<LuaMgr> mgr = std::make_unique<LuaMgr>();
};

}  // namespace

TEST_F(ScriptHost, MainRunsAFrameAfterTheBundlesAndTheLooperTicks) {
  // 'game.rules' resolves to rules.lua.bytes in the bundle of folder Game: the folder part is
  // matched without regard to case.
  Bundles({{"Assets/LuaBytes",
            Bundle({{"Main.lua.bytes", "local m = require('game.rules')\n"
                                       "function Main() mainRan = m.value end\n"
                                       "ticks = 0\nfunction Update(dt, udt) ticks = ticks + 1 end"}})},
           {"Assets/LuaBytes/Game", Bundle({{"rules.lua.bytes", "return { value = 7 }"}})}});
  player->Step();  // the host starts
  mgr->StartScriptEngine();
  EXPECT_EQ(Global("mainRan"), 0) << "Main waits one frame for the bundles";
  player->Step();
  EXPECT_EQ(Global("mainRan"), 7);
  player->Step(3);
  // Four frames have passed since the engine started, but the one that ran Main brought no tick.
  EXPECT_EQ(Global("ticks"), 3);
}

// Both folders reduce to the same bundle key, so require('ui.panel') can reach just one of them
// and returns 2, from the later entry.
TEST_F(ScriptHost, TheLaterOfTwoBundlesWhoseFoldersDifferInCaseWins) {
  Bundles({{"Assets/LuaBytes", Bundle({{"Main.lua.bytes", "function Main() which = require('ui.panel') end"}})},
           {"Assets/LuaBytes/UI", Bundle({{"panel.lua.bytes", "return 1"}})},
           {"Assets/LuaBytes/ui", Bundle({{"panel.lua.bytes", "return 2"}})}});
  player->Step();
  mgr->StartScriptEngine();
  player->Step(2);
  EXPECT_EQ(Global("which"), 2);
}

TEST_F(ScriptHost, WithoutAManifestMainNeverRuns) {
  testing_support::LogCapture log;
  // An empty optional means there is no manifest at all, unlike a manifest that lists no bundles.
  LuaMgr::Ports().luaBundles = [] { return std::optional<std::vector<LuaBundleEntry>>(); };
  player->Step();
  mgr->StartScriptEngine();
  player->Step(3);
  // Exactly one error over three frames: the missing manifest is not reported again each frame.
  // The Lua state exists all the same.
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "没有资源信息"), 1);
  EXPECT_NE(mgr->state(), nullptr);
}

TEST_F(ScriptHost, AnErrorInMainIsLoggedAndFramesGoOn) {
  testing_support::LogCapture log;
  Bundles({{"Assets/LuaBytes", Bundle({{"Main.lua.bytes", "function Main() error('broken main') end"}})}});
  player->Step();
  mgr->StartScriptEngine();
  player->Step(3);
  EXPECT_TRUE(log.Contains("broken main"));
  EXPECT_TRUE(log.Contains("stack traceback"));
  EXPECT_TRUE(player->Step());
}

TEST_F(ScriptHost, CallFunctionOfAnUndefinedNameDoesNothingAndProfilerAttachesOnce) {
  Bundles({{"Assets/LuaBytes", Bundle({{"Main.lua.bytes", "function Main() end\n"
                                                          "function Count(n) counted = tonumber(n) end"}})}});
  player->Step();
  mgr->StartScriptEngine();
  player->Step(2);
  // The unknown name is called first, so the Count call after it also shows that the state still
  // works. Arguments go in as strings, hence the tonumber in the script.
  mgr->CallFunction("NoSuchFunction", {"1"});
  mgr->CallFunction("Count", {"5"});
  EXPECT_EQ(Global("counted"), 5);
  mgr->AttachProfiler();
  ASSERT_TRUE(mgr->profilerAttached());
  lua_State* L = mgr->state()->L();
  // _LOADED in the registry is the table behind package.loaded. Its profiler entry is compared by
  // address before and after the second attach, so a module loaded anew would be noticed.
  lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
  lua_getfield(L, -1, "profiler");
  const void* first = lua_topointer(L, -1);
  lua_pop(L, 2);
  mgr->AttachProfiler();  // keeps the first
  EXPECT_TRUE(mgr->profilerAttached());
  lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
  lua_getfield(L, -1, "profiler");
  EXPECT_EQ(lua_topointer(L, -1), first);
  lua_pop(L, 2);
  mgr->DetachProfiler();
  mgr->DetachProfiler();  // without one: nothing
  EXPECT_FALSE(mgr->profilerAttached());
}

// The path below Assets/LuaBytes is lowercased, its slashes become underscores and "lua" goes in
// front: Game/UI gives lua_game_ui, and the root alone gives lua.
TEST(ScriptHostKeys, BundleKeysFollowTheFolderRule) {
  testing_support::TestPlayer player;
  struct Case {
    const char *dir, *key;
  };
  for (const Case& c : {Case{"Assets/LuaBytes", "lua"}, Case{"Assets/LuaBytes/Game/UI", "lua_game_ui"},
                        Case{"Assets/LuaBytes/game", "lua_game"}}) {
    EXPECT_EQ(LuaMgr::BundleKey(c.dir), c.key) << c.dir;
  }
}
