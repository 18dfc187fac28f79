// The vesk tables and RefCounter called from Lua over bundles that bcpack
// built: argument checks on every function, requests awaited by routines,
// reference counting and the read-only members.
#include "assets/assets_lua.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "assets/assets.h"
#include "assets/ref_counter.h"
#include "assets/support/temp_dir.h"
#include "engine/node.h"
#include "engine/player.h"
#include "lua/engine_lua.h"
#include "lua/state.h"

namespace {

namespace fs = std::filesystem;

// Owns the routines the scripts start.
struct ScriptHost final : engine::Behaviour {
  const char* TypeName() const override { return "ScriptHost"; }
};

// Packs the fixture bundles into a temporary folder for each test, then starts a player and a Lua
// state over them. Run and Fail execute script text at once; StepUntilGlobal drives frames for
// what a script's routines finish later.
class AssetsLuaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string output;
    ASSERT_EQ(testsupport::RunBcpack("--source " + testsupport::FixtureSource() + " --out " + (tmp_ / "out") +
                                         " --packaged loose",
                                     &output),
              0)
        << output;
    fs::create_directories(tmp_ / "persist/DLC");
    engine::PlayerOptions options;
    options.folders = {tmp_ / "data", tmp_ / "out/packaged", tmp_ / "persist"};
    player_ = std::make_unique<engine::Player>(options);
    vesk::Assets::updatePath = tmp_ / "persist/DLC/";
    // The path is static and outlives a test, so it is emptied here; the manifest test then finds
    // it filled, ending in a slash, once Initialize is done.
    vesk::Assets::basePath.clear();
    state_ = std::make_unique<lua::State>();
    lua::RegisterEngineClasses(*state_);  // before, as in the player: components reach Behaviour
    RegisterAssetsClasses(*state_);
    state_->SetRoutineOwner(engine::Node::Create("host")->AddComponent<ScriptHost>());
    ASSERT_TRUE(state_->Start().ok);
  }
  void TearDown() override {
    // The Lua state goes first, while the player whose host component owns its routines still
    // exists.
    state_.reset();
    player_.reset();
  }

  // ASSERT_TRUE in a helper returns from the helper only, so a test carries on after a script that
  // failed.
  void Run(const std::string& code) {
    lua::Result r = state_->DoString(code, "=test");
    ASSERT_TRUE(r.ok) << r.error;
  }
  std::string Fail(const std::string& code) {
    lua::Result r = state_->DoString(code, "=test");
    EXPECT_FALSE(r.ok) << code;
    return r.error;
  }
  // Lua truth applies: nil, which an unset global gives, and false read as false, while any other
  // value, 0 included, reads as true. The pop leaves the stack as it was.
  bool Global(const char* name) {
    lua_getglobal(state_->L(), name);
    bool v = lua_toboolean(state_->L(), -1);
    lua_pop(state_->L(), 1);
    return v;
  }
  // Frames until the global `name` is true; bundles open on worker threads.
  bool StepUntilGlobal(const char* name) {
    // The deadline is wall-clock time, not a number of frames, because the worker threads do not
    // advance with Step.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!Global(name) && std::chrono::steady_clock::now() < until) {
      player_->Step(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return Global(name);
  }

  testsupport::TempDir tmp_;
  std::unique_ptr<engine::Player> player_;
  std::unique_ptr<lua::State> state_;
};

TEST_F(AssetsLuaTest, EveryFunctionRejectsWrongArgumentsNamingItself) {
  int checked = 0;
  // Takes the functions from the registry itself, so a newly registered one is checked without a
  // change here. rfind with position 0 tests for the prefix only.
  for (const lua::Entry* e : state_->registry().Functions()) {
    if (e->table.rfind("vesk.", 0) != 0 && e->table != "RefCounter") continue;
    std::string path = e->Path();
    std::string bad = "coroutine.create(print)";  // converts to no argument type
    std::vector<std::string> calls;
    if (e->kind == lua::MemberKind::Function) {
      calls.push_back(path + "(" + bad + ")");  // self of the wrong type
      calls.push_back(path + "()");             // no self at all
    } else {
      std::string tooMany;
      // The loop runs one time more than maxArgs: for 2 it builds three bad arguments, one too
      // many.
      for (int i = 0; i <= e->maxArgs; ++i) tooMany += (i ? ", " : "") + bad;
      calls.push_back(path + "(" + tooMany + ")");
      // Cutting at the last comma leaves exactly maxArgs arguments, each of the wrong type. With
      // maxArgs 0 there is no comma to cut at and the call would repeat the one before, hence the
      // condition.
      if (e->maxArgs > 0) calls.push_back(path + "(" + tooMany.substr(0, tooMany.rfind(", ")) + ")");
    }
    for (const std::string& call : calls) {
      EXPECT_NE(Fail(call).find(path + ":"), std::string::npos) << call;
      ++checked;
    }
  }
  // Without a lower bound the test would pass even if the filter above matched nothing.
  EXPECT_GT(checked, 30);
}

TEST_F(AssetsLuaTest, RoutinesWaitOnTheManifestAndATextAssetOfABundle) {
  // The script returns while its routine still waits, and the frames stepped below carry it on.
  // The load counts one use and the repeated load a second, so two unloads bring the count from 2
  // to 0.
  Run(R"(
    local manifest = vesk.Assets.Initialize()
    coroutine.start(function()
      WaitFor(manifest)
      assert(manifest.isDone and manifest.error == "", manifest.error)
      assert(vesk.Assets.basePath:sub(-1) == "/")
      assert(vesk.Assets.GetManifest() ~= nil)
      local found = false
      for _, p in ipairs(vesk.Assets.GetAllAssetPaths()) do found = found or p == "Assets/UI/Main/Login.txt" end
      assert(found, "the manifest lists the text asset")

      local request = vesk.Assets.LoadAssetAsync("Assets/UI/Main/Login.txt", "TextAsset")
      local heard
      request.completed = function(r) heard = r end
      assert(request.completed ~= nil)
      coroutine.yield(request)
      assert(request.isDone and request.progress == 1 and not request:MoveNext())
      assert(request.error == "", request.error)
      assert(request.text == "Login screen\n" and request.bytes == request.text)
      assert(request.loadState == 3 and request.name == "Assets/UI/Main/Login.txt")
      assert(rawequal(heard, request), "completed gets the request itself")
      assert(request.refCount == 1)

      -- The same path again is the same request, retained again.
      local again = vesk.Assets.LoadAsset("Assets/UI/Main/Login.txt", "TextAsset")
      assert(again == request and again.refCount == 2)
      vesk.Assets.UnloadAsset(again)
      vesk.Assets.UnloadAsset(request)
      assert(request.refCount == 0 and request:IsUnused())
      loaded = true
    end)
  )");
  // `loaded` is set on the routine's last line, so an assert that fails after a wait shows up here
  // as a timeout.
  EXPECT_TRUE(StepUntilGlobal("loaded"));
}

TEST_F(AssetsLuaTest, ReferencesCountAndRefCounterReleasesWithItsObject) {
  auto* counter = engine::Node::Create("holder")->AddComponent<vesk::RefCounter>();
  lua::Stack<vesk::RefCounter*>::Push(state_->L(), counter);
  lua_setglobal(state_->L(), "counter");
  // `request` is global because the check after the destruction reads it from another chunk; `ref`
  // is local to this one.
  Run(R"(
    local ref = vesk.Reference.New()
    ref:Retain(); ref:Retain()
    assert(ref.refCount == 2 and not ref:IsUnused())
    ref.refCount = 0
    assert(ref:IsUnused())
    ref:Require(nil)

    request = vesk.BundleAssetRequest.New("assets_ui_main.content")
    request:Retain(); request:Retain()
    counter:SetAsset(request)
    assert(counter.gameObject ~= nil and counter.enabled, "a component reaches Behaviour's members")
  )");
  Run(R"(
    local scene = vesk.SceneAssetRequest.New("assets_scenes.content", true)
    assert(scene.loadSceneMode == 1 and scene.assetBundleName == "assets_scenes.content")
    scene.assetBundleName = "other"
    scene.name = "Assets/Scenes/Town.scene"
    assert(scene.assetBundleName == "other" and scene.progress == 0 and not scene.isDone)
    assert(vesk.Assets.ManifestAsset == "Assets/Manifest.asset" and vesk.Assets.Extension == ".kelpad")
  )");
  for (const char* code : {"vesk.Assets.Extension = 'x'", "vesk.SceneAssetRequest.New('b', false).loadSceneMode = 1",
                           "vesk.AssetRequest.New().isDone = true", "vesk.AssetRequest.New().error = 'x'"}) {
    EXPECT_NE(Fail(code).find("is read-only"), std::string::npos) << code;
  }
  // Destroying the object releases the request once.
  engine::Destroy(counter->node());
  player_->Step(1);
  // Two Retain calls less one release leave 1, so SetAsset itself counted no use.
  Run("assert(request.refCount == 1, request.refCount)");
  // The Lua global still refers to the destroyed component, and using it must raise an error that
  // names the type.
  EXPECT_NE(Fail("counter:SetAsset(request)").find("destroyed RefCounter"), std::string::npos);
}

}  // namespace
