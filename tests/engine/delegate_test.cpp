#include <gtest/gtest.h>

#include "engine/delegate.h"

namespace {
struct Target {
  void Hit() { ++hits; }
  int hits = 0;
};
}  // namespace

TEST(Delegate, BoundDelegatesAreEqualButNotTheSameObject) {
  Target t, u;
  auto a = engine::Delegate<void()>::Bind<&Target::Hit>(&t);
  auto b = engine::Delegate<void()>::Bind<&Target::Hit>(&t);
  auto c = engine::Delegate<void()>::Bind<&Target::Hit>(&u);
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a.SameObject(b));
  EXPECT_FALSE(a == c);
  auto copy = a;
  EXPECT_TRUE(copy.SameObject(a));
}

TEST(HandlerChain, RemoveDeletesTheLastEqualEntry) {
  std::vector<int> order;
  engine::Delegate<void()> one([&] { order.push_back(1); });
  engine::Delegate<void()> two([&] { order.push_back(2); });
  engine::HandlerChain<> chain;
  EXPECT_TRUE(chain.empty());
  chain.Add(one);
  chain.Add(two);
  chain.Add(one);
  chain.Invoke();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 1}));
  EXPECT_TRUE(chain.Remove(one));
  order.clear();
  chain.Invoke();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  engine::Delegate<void()> stranger([] {});
  EXPECT_FALSE(chain.Remove(stranger));
  EXPECT_EQ(chain.size(), 2u);
}

TEST(HandlerChain, InvocationSeesTheChainAsItWasWhenItBegan) {
  engine::HandlerChain<> chain;
  int added = 0;
  engine::Delegate<void()> late([&] { ++added; });
  engine::Delegate<void()> adder([&] { chain.Add(late); });
  chain.Add(adder);
  chain.Invoke();
  EXPECT_EQ(added, 0);
  chain.Invoke();
  EXPECT_EQ(added, 1);
}

TEST(HandlerChain, AFailingEntryEndsTheInvocation) {
  engine::HandlerChain<> chain;
  int after = 0;
  chain.Add(engine::Delegate<void()>([] { throw std::runtime_error("x"); }));
  chain.Add(engine::Delegate<void()>([&] { ++after; }));
  EXPECT_THROW(chain.Invoke(), std::runtime_error);
  EXPECT_EQ(after, 0);
}
