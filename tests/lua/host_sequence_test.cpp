// The script host's whole sequence over this layer: loader in bundle mode,
// state, registrations, native libraries, bundles, start, Main, looper, stop.
#include <gtest/gtest.h>

#include <map>

#include "engine/node.h"
#include "lua/file_loader.h"
#include "lua/looper.h"
#include "lua/native_libs.h"
#include "lua/routines.h"
#include "lua_fixture.h"
#include "test_classes.h"

namespace luatest {
namespace {

// Runs a small script program from setup to shutdown in the order a host follows. Two bundles held
// in memory supply the main script and the module it requires; the script leaves counters and a
// decoded config in globals, which the test checks after five frames. Shutdown then takes the
// looper, the state and the loader in turn, and further frames must log no errors.
class Assets : public lua::ScriptBundle {
 public:
  explicit Assets(std::map<std::string, std::string> a) : assets_(std::move(a)) {}
  std::optional<std::string> ReadText(const std::string& name) override {
    auto it = assets_.find(name);
    return it == assets_.end() ? std::nullopt : std::optional<std::string>(it->second);
  }

 private:
  std::map<std::string, std::string> assets_;
};

// The two require calls run as soon as the file is executed, so the native libraries and both
// bundles must be in place before DoFile. Main itself runs only when it is called by name.
constexpr char kMain[] = R"(
local login = require("game.ui.login")
local json = require("cjson")
function Main()
  frames = 0
  routineSteps = 0
  coroutine.start(function()
    for i = 1, 3 do routineSteps = routineSteps + 1; WaitForFrames(1) end
  end)
  config = json.decode(login.config)
end
function Update(dt) frames = frames + 1 end
)";

TEST(HostSequence, StartsRunsMainTicksAndStops) {
  engine::Player player({});
  LogCapture log;
  lua::FileLoader loader;
  loader.SetReadFromBundles(true);
  Probe* host = engine::Node::Create("AppBehaviour")->AddComponent<Probe>();

  auto state = std::make_unique<lua::State>(&loader);
  RegisterTestClasses(*state);
  // Main starts a routine, so the owner has to be set before Main is called.
  state->SetRoutineOwner(host);
  lua::OpenNativeLibs(state->L());
  loader.AddBundle("lua", std::make_shared<Assets>(std::map<std::string, std::string>{{"Main.lua.bytes", kMain}}));
  loader.AddBundle("lua_game_ui", std::make_shared<Assets>(std::map<std::string, std::string>{
                                      {"login.lua.bytes", R"(return { config = '{"server":"s1"}' })"}}));
  // Drops anything the setup calls may have left on the stack, so that Start begins with an empty
  // one.
  lua_settop(state->L(), 0);
  ASSERT_TRUE(state->Start().ok);
  ASSERT_TRUE(state->DoFile("Main.lua").ok);
  ASSERT_TRUE(state->CallGlobal("Main").ok);

  engine::Node* looperNode = engine::Node::Create("LuaLooper");
  looperNode->AddComponent<lua::Looper>()->Bind(*state);
  looperNode->DontDestroyOnLoad();
  player.Step(5);
  // The routine counts once inside Main and again after each one-frame wait, so it reaches 3 well
  // within the five frames.
  ASSERT_TRUE(state->DoString("assert(frames == 5 and routineSteps == 3 and config.server == 's1')").ok);

  // Stop: the looper's node, then the state, then the loader.
  looperNode->Destroy();
  state.reset();
  // The state was built with a pointer to the loader, so the loader is disposed of after it.
  loader.Dispose();
  player.Step(2);
  EXPECT_TRUE(log.errors().empty()) << log.joined();
  EXPECT_FALSE(loader.HasBundle("lua"));
}

}  // namespace
}  // namespace luatest
