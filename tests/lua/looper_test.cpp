// The looper forwards frame ticks to the scripts' globals.
#include <gtest/gtest.h>

#include "engine/node.h"
#include "lua/looper.h"
#include "lua_fixture.h"

namespace luatest {
namespace {

// Checks that a Looper bound to a state calls the script globals Update, LateUpdate and
// FixedUpdate as the player steps. The tests step a known number of frames and read the results
// back from Lua or from the log. A missing global, a failing one or a state that is already gone
// must not stop the frames.
class LooperTest : public LuaTest {
 protected:
  void StartLooper() {
    engine::Node* node = engine::Node::Create("LuaLooper");
    node->AddComponent<lua::Looper>()->Bind(state_);
    node->DontDestroyOnLoad();
  }
};

TEST_F(LooperTest, CallsTheDefinedTicksWithTheFrameTimes) {
  Run(R"(
    updates, lates, fixeds = 0, 0, 0
    function Update(dt, unscaled) updates = updates + 1; lastDt, lastUnscaled = dt, unscaled end
    function LateUpdate(...) lates = lates + 1; lateArgs = select('#', ...) end
    function FixedUpdate(step) fixeds = fixeds + 1; lastStep = step end
  )");
  StartLooper();
  // With the scale at 0.5 the two times differ, so swapped arguments would fail the checks below.
  player_.time().timeScale = 0.5f;
  player_.Step(6);  // 60 fps: 0.1 s of unscaled time, 0.05 s scaled
  EXPECT_EQ(Eval("updates"), "6");
  EXPECT_EQ(Eval("lates"), "6");
  EXPECT_EQ(Eval("lateArgs"), "0");
  EXPECT_EQ(std::stof(Eval("lastDt")), player_.time().deltaTime);
  EXPECT_EQ(std::stof(Eval("lastUnscaled")), player_.time().unscaledDeltaTime);
  EXPECT_NEAR(std::stof(Eval("lastUnscaled")), 1.0f / 60, 1e-6);
  EXPECT_NEAR(std::stof(Eval("lastStep")), 0.02f, 1e-6);
  // That is 2.5 steps' worth, of which the two whole ones have run.
  EXPECT_EQ(std::stoi(Eval("fixeds")), 2);  // 0.05 s scaled / 0.02 s steps
}

TEST_F(LooperTest, MissingTicksAreSkippedAndErrorsLogged) {
  StartLooper();
  player_.Step(2);  // nothing defined: nothing happens
  EXPECT_TRUE(log_.errors().empty());
  // Defined after two frames have already run, so a global missing at first must still be picked
  // up later.
  Run("function LateUpdate() error('late failure') end");
  player_.Step(1);
  EXPECT_NE(log_.joined().find("late failure"), std::string::npos);
  EXPECT_NE(log_.joined().find("stack traceback"), std::string::npos);
}

TEST(LooperAfterClose, ALooperOfAClosedStateIsIdle) {
  engine::Player player({});
  auto state = std::make_unique<lua::State>();
  ASSERT_TRUE(state->DoString("function Update() end").ok);
  engine::Node::Create("LuaLooper")->AddComponent<lua::Looper>()->Bind(*state);
  // One frame with the state open lets the looper call Update before the state goes away.
  player.Step(1);
  state.reset();
  player.Step(2);  // must not touch the freed state
}

}  // namespace
}  // namespace luatest
