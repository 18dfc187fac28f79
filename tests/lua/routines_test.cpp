// Routines started from Lua, waiting on frames, seconds, predicates and operations.
#include <gtest/gtest.h>

#include "engine/node.h"
#include "lua/class_builder.h"
#include "lua/routines.h"
#include "lua_fixture.h"
#include "test_classes.h"

namespace luatest {
namespace {

// Checks routines that scripts start and the player's frames carry on. The fixture registers the
// test classes, sets a component as the owner and then calls Start, so that scripts can start
// routines. The tests step the player frame by frame and read script globals to see how far a
// routine has come. Routines end on their own, by an explicit stop, with their owner or with their
// state.
class RoutinesTest : public LuaTest {
 protected:
  RoutinesTest() {
    RegisterTestClasses(state_);
    owner_ = engine::Node::Create("host")->AddComponent<Probe>();
    state_.SetRoutineOwner(owner_);
    EXPECT_TRUE(state_.Start().ok);
  }
  Probe* owner_;
};

TEST_F(RoutinesTest, WaitsForFramesSecondsAndPredicates) {
  Run(R"(
    steps = {}
    flag = false
    r = coroutine.start(function(a, b)
      steps[#steps + 1] = "start " .. a .. b
      WaitForFrames(2)
      steps[#steps + 1] = "frames"
      WaitForSeconds(0.1)
      steps[#steps + 1] = "seconds"
      WaitUntil(function() return flag end)
      steps[#steps + 1] = "until"
      WaitForEndOfFrame()
      steps[#steps + 1] = "end"
    end, "x", "y")
    assert(#steps == 1 and steps[1] == "start xy")   -- the first step ran at once
  )");
  player_.Step(1);
  EXPECT_EQ(Eval("#steps"), "1");
  // The wait of two frames is over in the second step, not the first.
  player_.Step(1);
  EXPECT_EQ(Eval("steps[2]"), "frames");
  player_.Step(3);
  EXPECT_EQ(Eval("#steps"), "2");  // 0.05 s of 0.1 s
  // Seven frames at 60 per second make about 0.117 s, which is past the 0.1 s wait.
  player_.Step(4);
  EXPECT_EQ(Eval("steps[3]"), "seconds");
  // The predicate still returns false, so frames alone do not move the routine on.
  player_.Step(3);
  EXPECT_EQ(Eval("#steps"), "3");
  Run("flag = true");
  player_.Step(1);
  EXPECT_EQ(Eval("steps[4]"), "until");
  // The routine has passed the predicate but now waits for the end of a frame, so it needs one
  // more step to finish.
  EXPECT_EQ(Eval("r:IsDone()"), "false");
  player_.Step(1);
  EXPECT_EQ(Eval("steps[5]"), "end");
  EXPECT_EQ(Eval("r:IsDone()"), "true");
}

TEST_F(RoutinesTest, WaitsForBoundOperations) {
  auto op = std::make_shared<FakeOperation>();
  lua::Stack<std::shared_ptr<FakeOperation>>::Push(state_.L(), op);
  lua_setglobal(state_.L(), "op");
  Run("done = false; coroutine.start(function() WaitFor(op); done = true end)");
  player_.Step(3);
  EXPECT_EQ(Eval("done"), "false");
  // Lua and the test share this operation, so setting the flag here is what ends the wait.
  op->done = true;
  player_.Step(1);
  EXPECT_EQ(Eval("done"), "true");
}

TEST_F(RoutinesTest, StopAndOwnerDestructionEndTheRoutine) {
  Run(R"(
    ticks = 0
    local function tick() while true do ticks = ticks + 1; coroutine.yield() end end
    stopped = coroutine.start(tick)
    coroutine.stop(stopped)
    coroutine.start(tick)
  )");
  // Each start runs the routine up to its first yield at once, so both have counted before any
  // frame, even the one that was stopped.
  EXPECT_EQ(Eval("ticks"), "2");
  player_.Step(2);
  EXPECT_EQ(Eval("ticks"), "4");  // two routines started, one stopped after its first step
  owner_->node()->Destroy();
  player_.Step(1);  // destruction happens at the end of this frame
  player_.Step(3);
  // The frame in which the owner is destroyed still ran the routine once, from 4 to 5, and the
  // three frames after it added nothing.
  EXPECT_EQ(Eval("ticks"), "5");
  std::string error = Fail("coroutine.start(function() end)");
  EXPECT_NE(error.find("no routine owner"), std::string::npos) << error;
}

TEST_F(RoutinesTest, ErrorsInsideARoutineAreLoggedWithTraceback) {
  Run(R"(
    coroutine.start(function()
      coroutine.yield()
      local x = nil
      return x.field
    end)
  )");
  player_.Step(1);
  std::string log = log_.joined();
  EXPECT_NE(log.find("attempt to index"), std::string::npos) << log;
  EXPECT_NE(log.find("stack traceback"), std::string::npos) << log;
  // The first step runs inside coroutine.start, so the error is logged without a frame. Run still
  // succeeds, because the error stays within the routine.
  Run("coroutine.start(function() WaitForSeconds('soon') end)");
  EXPECT_NE(log_.joined().find("WaitForSeconds: argument 1 expected number, got string"), std::string::npos);
}

// A callback into Lua made while a routine (a coroutine) runs uses the main
// thread's stack; both must come out intact.
TEST_F(RoutinesTest, CallbacksFromInsideARoutineWork) {
  auto emitter = std::make_shared<Emitter>();
  lua::Stack<std::shared_ptr<Emitter>>::Push(state_.L(), emitter);
  lua_setglobal(state_.L(), "emitter");
  Run(R"(
    sum = 0
    emitter:Add(function(x) sum = sum + x end)
    emitter:Add(function(x) error("inner failure") end)
    coroutine.start(function()
      local before = "kept"
      for i = 1, 3 do
        emitter:Invoke(i)
        coroutine.yield()
      end
      finished = before
    end)
    local co = coroutine.create(function() emitter:Invoke(10) coroutine.yield() emitter:Invoke(20) end)
    coroutine.resume(co)
    coroutine.resume(co)
  )");
  player_.Step(3);
  // The start adds 1, the two resumes add 10 and 20, and the first two frames add 2 and 3, which
  // makes 36. The third frame leaves the loop and sets finished. The failing second handler takes
  // nothing away from this.
  EXPECT_EQ(Eval("sum"), "36");
  EXPECT_EQ(Eval("finished"), "kept");
  // Callbacks and their errors must leave the main stack balanced, or entries would pile up with
  // each call.
  EXPECT_EQ(lua_gettop(state_.L()), 0);
}

TEST(RoutinesAfterClose, ARoutineOutlivingItsStateDoesNothing) {
  engine::Player player({});
  Probe* owner = engine::Node::Create("host")->AddComponent<Probe>();
  {
    lua::State state;
    state.SetRoutineOwner(owner);
    ASSERT_TRUE(state.Start().ok);
    ASSERT_TRUE(state.DoString("coroutine.start(function() while true do coroutine.yield() end end)").ok);
  }
  // The owner is still alive and the routine never ends by itself, so these frames reach a routine
  // whose state is closed.
  player.Step(3);
}

}  // namespace
}  // namespace luatest
