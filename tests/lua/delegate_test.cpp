// Lua functions as delegates: equality by function, protected calls, and
// calls after the state is gone.
#include <gtest/gtest.h>

#include "engine/node.h"
#include "lua/class_builder.h"
#include "lua/function_ref.h"
#include "lua_fixture.h"
#include "test_classes.h"

namespace luatest {
namespace {

// Checks that Lua functions can serve as native callbacks held by an Emitter, and that both sides
// see the same changes. The fixture shares one emitter between the test and a Lua global, so
// scripts add or assign functions and the test then invokes them from C++. The last test does
// without the fixture, because it has to destroy the state while the emitter lives on.
class DelegateTest : public LuaTest {
 protected:
  DelegateTest() {
    RegisterTestClasses(state_);
    emitter_ = std::make_shared<Emitter>();
    lua::Stack<std::shared_ptr<Emitter>>::Push(state_.L(), emitter_);
    lua_setglobal(state_.L(), "emitter");
  }
  std::shared_ptr<Emitter> emitter_;
};

TEST_F(DelegateTest, HandlersAreRemovedByTheFunctionTheyHold) {
  Run(R"(
    total = 0
    local function add(x) total = total + x end
    local function twice(x) total = total + 2 * x end
    emitter:Add(add)
    emitter:Add(twice)
    emitter:Add(Emitter.IntDelegate(add))    -- the named type is the same function
    emitter:Remove(add)                      -- removes the last entry holding add
    emitter:Remove(function(x) end)          -- equal to nothing: no effect
  )");
  EXPECT_EQ(emitter_->chain.size(), 2u);
  emitter_->Invoke(3);
  // The chain still holds add and twice, in that order, so Invoke(3) adds 3 and then 2 * 3.
  // Removing both entries of add would have left 6.
  EXPECT_EQ(Eval("total"), "9");
}

TEST_F(DelegateTest, CallbackErrorsAreLoggedWithTracebackAndDoNotPropagate) {
  Run(R"(
    after = 0
    local function broken(x) error("boom " .. x) end
    emitter:Add(broken)
  )");
  emitter_->Invoke(4);
  std::string log = log_.joined();
  EXPECT_NE(log.find("boom 4"), std::string::npos) << log;
  EXPECT_NE(log.find("stack traceback"), std::string::npos) << log;
  EXPECT_NE(log.find("test:3"), std::string::npos) << log;
  Run("assert(after == 0)");  // the state is still usable
}

TEST_F(DelegateTest, FunctionsAssignedToSlotsReadBackAsThemselves) {
  Run(R"(
    local function done() doneCalls = (doneCalls or 0) + 1 end
    emitter.onDone = done
    assert(rawequal(emitter.onDone, done))
    emitter.transform = function(x) return x * 10 end
    assert(emitter.onProbe == nil)
  )");
  ASSERT_TRUE(emitter_->onDone);
  emitter_->onDone();
  EXPECT_EQ(Eval("doneCalls"), "1");
  EXPECT_EQ(emitter_->transform(4), 40);
  // A native function pushed into Lua is callable there.
  emitter_->transform = [](int x) { return x + 1; };
  // The value read back is the native lambda, so 1 gives 2 where the Lua function assigned before
  // it would give 10.
  EXPECT_EQ(Eval("emitter.transform(1)"), "2");
  Run("emitter.onDone = nil");
  EXPECT_FALSE(emitter_->onDone);
}

TEST_F(DelegateTest, UserdataArgumentsArriveAsHandles) {
  Run(R"(
    emitter.onProbe = function(p) seen = p; p:Hit(5) end
  )");
  engine::Node* node = engine::Node::Create("n");
  Probe* probe = node->AddComponent<Probe>();
  emitter_->onProbe(probe);
  // The script calls Hit on the component itself, so the native object shows the 5.
  EXPECT_EQ(probe->hits, 5);
  Run("assert(seen ~= nil and seen.hits == 5)");
}

TEST(DelegateAfterClose, CallsAndReleasesAfterTheStateIsClosedAreNoOps) {
  engine::Player player({});
  auto emitter = std::make_shared<Emitter>();
  std::function<int(int)> kept;
  {
    lua::State state;
    RegisterTestClasses(state);
    lua::Stack<std::shared_ptr<Emitter>>::Push(state.L(), emitter);
    lua_setglobal(state.L(), "emitter");
    ASSERT_TRUE(state.DoString("emitter:Add(function() end) emitter.transform = function(x) return x end").ok);
    // Copied while the state is open, so one reference to the Lua function outlives the state
    // outside the emitter too.
    kept = emitter->transform;
  }
  emitter->Invoke(1);        // nothing happens
  // The Lua function would have returned its argument, 5, so 0 shows that it did not run.
  EXPECT_EQ(kept(5), 0);     // default result
  emitter.reset();           // releasing the references is safe too
  kept = nullptr;
}

}  // namespace
}  // namespace luatest
